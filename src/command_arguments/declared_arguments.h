#pragma once
// The arguments of every command as core/page_contract.h declares them: one struct per command,
// named after it, with one member per argument in reading order, and the one function that reads
// it. A command body takes its struct, so it can only use what the pages were declared to send.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "command_arguments/argument_reader.h"
#include "config/config.h"
#include "core/page_contract.h"

namespace zentrivo {

// The C++ type each argument kind is read into; the names are those of the kind column.
template <class Kind> struct ArgumentType;
namespace argument_kind {
struct int32 {};
struct character {};
struct text {};
struct boolean {};
struct config {};
} // namespace argument_kind
template <> struct ArgumentType<argument_kind::int32> { using type = std::int32_t; };
template <> struct ArgumentType<argument_kind::character> { using type = std::string; };
template <> struct ArgumentType<argument_kind::text> { using type = std::string; };
template <> struct ArgumentType<argument_kind::boolean> { using type = bool; };
template <> struct ArgumentType<argument_kind::config> { using type = Config; };

namespace command_arguments {

#define ZENTRIVO_ARGUMENT_MEMBER(name, kind, page_limit)                                           \
    ArgumentType<argument_kind::kind>::type name{};
#define ZENTRIVO_READ_ARGUMENT(name, kind, page_limit)                                             \
    if (auto value = reader.kind(#name)) {                                                         \
        arguments.name = std::move(*value);                                                        \
    }
// The struct, and its reader: every argument in the declared order, so the first one that cannot
// be read is the one the refusal names. Nothing when one could not be read (see `reader`).
#define ZENTRIVO_DECLARE_COMMAND_ARGUMENTS(command, result, callers, ARGUMENTS)                    \
    struct command {                                                                               \
        ARGUMENTS(ZENTRIVO_ARGUMENT_MEMBER)                                                        \
    };                                                                                             \
    inline std::optional<command> read(ArgumentReader& reader, const command*) {                   \
        command arguments;                                                                         \
        ARGUMENTS(ZENTRIVO_READ_ARGUMENT)                                                          \
        (void)reader;                                                                              \
        if (reader.failed()) {                                                                     \
            return std::nullopt;                                                                   \
        }                                                                                          \
        return arguments;                                                                          \
    }
ZENTRIVO_PAGE_COMMANDS(ZENTRIVO_DECLARE_COMMAND_ARGUMENTS)
#undef ZENTRIVO_DECLARE_COMMAND_ARGUMENTS
#undef ZENTRIVO_READ_ARGUMENT
#undef ZENTRIVO_ARGUMENT_MEMBER

} // namespace command_arguments

// Reads the declared arguments of the command whose struct is `Arguments`.
template <class Arguments>
std::optional<Arguments> read_declared_arguments(ArgumentReader& reader) {
    return read(reader, static_cast<const Arguments*>(nullptr));
}

} // namespace zentrivo
