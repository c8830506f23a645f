// The user's folders as the desktop names them (the XDG user directories of
// user-dirs.dirs, as `xdg-user-dir` reads them), for files the user wants to
// find again outside the toy: screenshots go to the pictures folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::userdirs {

// The folder `key` names ("XDG_PICTURES_DIR") in the text of a
// user-dirs.dirs file: the last line `KEY="$HOME/Pictures"` or
// `KEY="/absolute/path"` (double quotes optional, backslash escapes honoured,
// "$HOME" and "${HOME}" at the start only, comments and blank lines
// skipped). Nullopt when the key is absent or its value is neither absolute
// nor under $HOME (the desktop ignores such values too).
std::optional<std::string> Find(std::string_view fileText, std::string_view key, std::string_view home);

// The user's home folder: $HOME, else the password database's, else ".".
std::string Home();

// The pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// (an absolute XDG_CONFIG_HOME only; default ~/.config/user-dirs.dirs), else
// ~/Pictures. Not created.
std::string PicturesDir();

}  // namespace engine::userdirs
