#include "engine/core/UserDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"

namespace engine::userdirs {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The shell word of a value, as the shell that reads the file sees it:
// double quotes removed, escapes resolved. Single quotes stay (the shell
// would not expand $HOME inside them: such a value is no absolute path).
// Nullopt for an unterminated quote.
std::optional<std::string> Unquote(std::string_view v) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    const bool more = i + 1 < v.size();
    if (quote == '"') {
      if (c == '"') quote = 0;
      else if (c == '\\' && more && std::string_view("$`\"\\").find(v[i + 1]) != std::string_view::npos) out += v[++i];
      else out += c;
    } else if (c == '"') {
      quote = c;
    } else if (c == '\\' && more) {
      out += v[++i];
    } else if (c == ' ' || c == '\t' || c == '#') {
      break;  // the word ends (a comment or a second word follows)
    } else {
      out += c;
    }
  }
  if (quote) return std::nullopt;
  return out;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::optional<std::string> Find(std::string_view text, std::string_view key, std::string_view home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.substr(0, key.size()) != key) continue;
    std::string_view rest = Trim(line.substr(key.size()));
    if (rest.empty() || rest.front() != '=') continue;
    std::optional<std::string> value = Unquote(Trim(rest.substr(1)));
    if (!value) continue;
    std::string v = *value;
    for (std::string_view h : {std::string_view("$HOME"), std::string_view("${HOME}")}) {
      if (v.compare(0, h.size(), h) == 0 && (v.size() == h.size() || v[h.size()] == '/')) {
        v = std::string(home) + v.substr(h.size());
        break;
      }
    }
    if (v.empty() || v.front() != '/') continue;  // relative: not a folder the desktop would use
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    found = v;
  }
  return found;
}

std::string Home() {
  if (std::string h = Env("HOME"); !h.empty()) return h;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return ".";
}

std::string PicturesDir() {
  const std::string home = Home();
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = files::Join(home, ".config");
  const std::string file = files::Join(config, "user-dirs.dirs");
  try {
    if (files::Exists(file)) {
      if (std::optional<std::string> dir = Find(files::ReadText(file), "XDG_PICTURES_DIR", home)) return *dir;
    }
  } catch (const Error&) {
    // An unreadable file is no setting.
  }
  return files::Join(home, "Pictures");
}

}  // namespace engine::userdirs
