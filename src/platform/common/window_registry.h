#pragma once

#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/status.h"

namespace zentrivo {

// The errors every window shell answers for a label, with the texts the commands pass on.
Status window_not_found(std::string_view label);
Status window_already_exists(std::string_view label);

// The page windows of a shell by label, with what the shell last made of each one's visibility
// and the rule that closing the last window ends the program. Used on the main thread only,
// like every window operation.
template <class Window> class WindowRegistry {
public:
    struct Entry {
        Window window;
        bool visible = false;
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    Window* find(std::string_view label) {
        const auto found = entries_.find(label);
        return found == entries_.end() ? nullptr : &found->second.window;
    }
    const Window* find(std::string_view label) const {
        const auto found = entries_.find(label);
        return found == entries_.end() ? nullptr : &found->second.window;
    }

    // For callers that know the window is there; throws std::out_of_range otherwise.
    Window& at(std::string_view label) {
        const auto found = entries_.find(label);
        if (found == entries_.end()) {
            throw std::out_of_range("window not found: " + std::string(label));
        }
        return found->second.window;
    }

    Result<Window*> require(std::string_view label) {
        if (Window* window = find(label)) {
            return window;
        }
        return window_not_found(label);
    }

    // Fails, leaving the registry as it was, when the label is taken.
    Result<Window*> add(std::string_view label, Window window, bool visible = false) {
        if (entries_.find(label) != entries_.end()) {
            return window_already_exists(label);
        }
        const auto added =
            entries_.emplace(std::string(label), Entry{std::move(window), visible}).first;
        return &added->second.window;
    }

    // Forgets the window. True when it was the last one: a shell then asks the program to end.
    bool remove(std::string_view label) {
        const auto found = entries_.find(label);
        if (found == entries_.end()) {
            return false;
        }
        entries_.erase(found);
        return entries_.empty();
    }

    // The window taken out, for a shell that must finish with it after it left the registry.
    // True in `second` when it was the last one.
    std::pair<Window, bool> take(typename Map::iterator position) {
        Window window = std::move(position->second.window);
        entries_.erase(position);
        return {std::move(window), entries_.empty()};
    }

    void set_visible(std::string_view label, bool visible) {
        const auto found = entries_.find(label);
        if (found != entries_.end()) {
            found->second.visible = visible;
        }
    }
    Result<bool> is_visible(std::string_view label) const {
        const auto found = entries_.find(label);
        if (found == entries_.end()) {
            return window_not_found(label);
        }
        return found->second.visible;
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    typename Map::iterator begin() { return entries_.begin(); }
    typename Map::iterator end() { return entries_.end(); }
    typename Map::const_iterator begin() const { return entries_.begin(); }
    typename Map::const_iterator end() const { return entries_.end(); }
    void clear() { entries_.clear(); }

private:
    Map entries_;
};

} // namespace zentrivo
