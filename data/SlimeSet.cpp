// DataStorage's all-or-nothing save of a user slime's files, and the
// recovery of a save that was killed half way.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "data/DataStorage.h"
#include "data/NrbfEncoder.h"
#include "data/SlimeLabel.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace slimetoy {
namespace {

constexpr const char* kMarkerExtension = ".saving";

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string MarkerPath(const std::string& name) {
  return engine::files::Join(DataStorage::GetPersistentFilePath(), name + kMarkerExtension);
}

// The marker is made exclusively and never through a link; it holds the
// saving process's id, so that another instance starting meanwhile leaves
// a save in progress alone.
void Mark(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw engine::IoError("Cannot write " + path + ": " + std::strerror(errno));
  const std::string pid = std::to_string(::getpid());
  const bool written = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    throw engine::IoError("Cannot write " + path + ": " + std::strerror(errno));
  }
}

// The process a marker names (-1 when it names none: empty, damaged).
long MarkerPid(const std::string& path) {
  std::string text;
  try {
    text = engine::files::ReadText(path, 32);
  } catch (const engine::Error&) {
    return -1;
  }
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(text);
}

// The set of `name` after a killed save: whole when its slime file is in
// place (that rename is the last), else its icon and label are taken away.
// A save that another live instance is still making is left to it (false).
bool Recover(const std::string& name) {
  const std::string marker = MarkerPath(name);
  if (engine::files::MayBeWriteInProgress(MarkerPid(marker), marker)) return false;
  const std::string slime = DataStorage::GetPersistentFname(name);
  if (engine::files::IsRegularFileNoFollow(slime)) {
    engine::log::Info("Finished the interrupted save of the slime " + name);
  } else {
    engine::files::Remove(DataStorage::GetPersistentIconFname(name));
    SlimeLabel::Delete(name);
    engine::log::Info("Removed the icon and label of the slime " + name + ", whose save was interrupted");
  }
  engine::files::Remove(marker);
  return true;
}

}  // namespace

std::string DataStorage::SaveSlimeSet(const std::string& name, const MainData& data, std::span<const uint8_t> iconJpeg,
                                      std::string_view label) {
  if (!IsPlainFileName(name)) throw engine::ArgumentError("Not a slime file name: \"" + name + "\"");
  const std::string slimePath = GetPersistentFname(name);
  const std::string iconPath = GetPersistentIconFname(name);
  const std::string labelPath = SlimeLabel::GetPersistentLabelFname(name);
  const std::string marker = MarkerPath(name);
  const std::vector<uint8_t> slimeBytes = nrbf::Encode(data);
  const std::string labelText = SlimeLabel::FileText(label);

  std::vector<std::string> temporaries;  // written, not yet in place
  std::vector<std::string> placed;       // put in place by this call
  bool marked = false;
  auto undo = [&] {
    for (const std::string& t : temporaries) engine::files::Remove(t);
    for (const std::string& p : placed) engine::files::Remove(p);
    if (marked) engine::files::Remove(marker);
  };
  try {
    engine::files::CreateDirectories(GetPersistentFilePath());
    engine::files::CreateDirectories(GetPersistentIconPath());
    const std::string iconTemp = engine::files::WriteTemporary(iconPath, iconJpeg.data(), iconJpeg.size());
    temporaries.push_back(iconTemp);
    engine::faults::Point("slimeset.icon-written");
    std::string labelTemp;
    if (!labelText.empty()) {
      labelTemp = engine::files::WriteTemporary(labelPath, labelText.data(), labelText.size());
      temporaries.push_back(labelTemp);
      engine::faults::Point("slimeset.label-written");
    }
    const std::string slimeTemp = engine::files::WriteTemporary(slimePath, slimeBytes.data(), slimeBytes.size());
    temporaries.push_back(slimeTemp);
    engine::faults::Point("slimeset.slime-written");

    // From the marker on, a kill is finished or undone at the next start.
    if (engine::files::Exists(marker)) Recover(name);
    Mark(marker);
    marked = true;
    engine::faults::Point("slimeset.marked");
    // A set replaced: its slime file goes first, so that until the new one
    // is in place the set counts as not there.
    engine::files::Remove(slimePath);
    engine::faults::Point("slimeset.old-removed");
    engine::files::Replace(iconTemp, iconPath);
    std::erase(temporaries, iconTemp);
    placed.push_back(iconPath);
    engine::faults::Point("slimeset.icon-placed");
    if (!labelTemp.empty()) {
      engine::files::Replace(labelTemp, labelPath);
      std::erase(temporaries, labelTemp);
      placed.push_back(labelPath);
    } else {
      engine::files::Remove(labelPath);
    }
    engine::faults::Point("slimeset.label-placed");
    engine::files::Replace(slimeTemp, slimePath);
    std::erase(temporaries, slimeTemp);
  } catch (const engine::ArgumentError&) {
    undo();
    throw;
  } catch (const std::exception& e) {
    undo();
    throw engine::IoError(std::string("Cannot save the slime ") + name + ": " + e.what());
  }
  // The set is whole from here; the marker only tells a recovery so.
  engine::faults::Point("slimeset.slime-placed");
  engine::files::Remove(marker);
  return slimePath;
}

std::vector<std::string> DataStorage::RecoverInterruptedSaves() {
  std::vector<std::string> names;
  const std::string folder = GetPersistentFilePath();
  for (const std::string& file : engine::files::ListFiles(folder)) {
    if (engine::files::Extension(file) != kMarkerExtension) continue;
    if (!engine::files::IsRegularFileNoFollow(engine::files::Join(folder, file))) continue;
    const std::string name = engine::files::Stem(file);
    if (!IsPlainFileName(name)) continue;
    if (Recover(name)) names.push_back(name);
  }
  return names;
}

}  // namespace slimetoy
