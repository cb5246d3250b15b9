#pragma once

#include <string>

namespace app {

inline constexpr const char* ProgramName = "Tarvolen";
inline constexpr const char* ProgramVersion = "1.32";
inline constexpr const char* ReleaseDate = "18 August 2005";
// Site data comes from the packed archives and is deciphered.
inline constexpr bool ReleaseBuild = true;

// The title of the application: "Tarvolen 1.32".
std::string ApplicationTitle();
// The line of the About box.
std::string AboutLine();
// The question of a first run, three paragraphs.
std::string FirstRunQuestion();

}  // namespace app
