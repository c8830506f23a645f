#include "app/IconRender.h"

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "data/DataStorage.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/platform/MainLoop.h"
#include "gallery/UIGallery.h"

namespace slimetoy {

int IconRender::RenderShippedIcons(engine::MainLoop& loop, const std::string& dir) {
  // The main scene's first frame opens the first slime; the next starts the
  // onboarding hint, whose demonstration would press into the slime: off.
  loop.Frame();
  loop.Frame();
  if (FingerPanel* hint = FingerPanel::Instance()) hint->Hide();
  GameManager* gm = GameManager::Instance();
  UIGallery* gallery = UIGallery::Instance();
  if (!gm || !gallery) throw engine::Error("the main scene has no GameManager and UIGallery to render icons with");
  engine::files::CreateDirectories(dir);
  int written = 0;
  for (const auto& [name, entry] : gallery->nameToSlimeDict) {
    if (!engine::files::Exists(DataStorage::GetAssetFname(name))) {
      engine::log::Warning("No icon for " + name + ": the asset folder has no " + DataStorage::GetAssetFname(name));
      continue;
    }
    gm->ChangeSlime(entry);
    for (int i = 0; i < kSettleFrames; ++i) loop.Frame();
    gm->SaveIcon(engine::files::Join(dir, name + ".jpg"));
    ++written;
  }
  return written;
}

}  // namespace slimetoy
