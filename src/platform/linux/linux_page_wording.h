#pragma once

#include <map>
#include <string>

namespace zentrivo::linux_desktop {

// The settings page's texts that name the system, as a Linux user should read them. The page
// bridge hands them to the pages by name; where a name is missing the page keeps its own words.
const std::map<std::string, std::string>& linux_page_wording();

} // namespace zentrivo::linux_desktop
