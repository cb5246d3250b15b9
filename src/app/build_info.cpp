/*
 * Builds the program's fixed display texts from the build constants: the title as name and
 * version, the About line adding the author and release date, and the first-run prompt.
 */
#include "app/build_info.h"

namespace app {

std::string ApplicationTitle() {
    return std::string(ProgramName) + " " + ProgramVersion;
}

// Here the version takes a "v" prefix, which the title does not.
std::string AboutLine() {
    return std::string(ProgramName) + " v" + ProgramVersion +
           " by Orvane      Released: " + ReleaseDate;
}

std::string FirstRunQuestion() {
    return "Welcome to Tarvolen of Orvane!\r\n\r\n"
           "This is the first execution of Tarvolen. It is recommended to configure program "
           "before using it, would you like to do it now?\r\n\r\n"
           "You can do it later by clicking the \"Preferences\" menu item.";
}

}  // namespace app
