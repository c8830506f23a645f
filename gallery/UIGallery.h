// UIGallery: the slime gallery, and the table of every known slime name.
// GameManager resolves each slime name through SlimeNameToElement before it
// loads a slime, so the table is built when the gallery is created (its
// creation step must come after GameManager's and before the first frame).
//
// Scene contract: a canvas node "SelectionPanel" (the gallery panel, found
// with CommonUtils::FindInCanvas), hidden until Show. The list of shipped
// slimes is "SlimeList.txt" in the asset folder: one name per line (the text
// before the first ";", trimmed), a line "!NAME" for a slime that is known
// but not listed, a line starting with "!" after blanks for a group header.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "gallery/DataUIElement.h"

namespace engine {
class SceneNode;
class Texture2D;
}  // namespace engine

namespace slimetoy {

class GameManager;

class UIGallery : public engine::Component {
 public:
  // The tabs: shipped slimes and the user's own. The value names ("Default",
  // "User") are node names in the scene.
  enum class Group : int32_t { Default = 0, User = 1 };

  static constexpr const char* SLIME_LIST_FILE = "SlimeList.txt";

  // The single gallery, or null before one is created.
  static UIGallery* Instance() { return instance; }

  engine::SceneNode* selectionPanel = nullptr;  // the gallery panel ("SelectionPanel")
  GameManager* slimer = nullptr;                // GameManager::Instance() at creation
  // Every known slime by name, rebuilt by CreateSlimeList.
  std::map<std::string, DataUIElement, std::less<>> nameToSlimeDict;
  // Icons by slime name, null for one that could not be read; never emptied.
  std::map<std::string, std::shared_ptr<engine::Texture2D>, std::less<>> slimeImages;

  // Rebuilds the name table from the slime list and the user slime folder
  // ("*.sdata"). A missing or unreadable slime list is logged as an error
  // naming the file; the user's slimes are still listed.
  void CreateSlimeList();
  // Shows the gallery panel.
  void Show();
  // Hides the gallery panel.
  void Hide();
  // Whether the gallery panel is active in the scene.
  bool IsGalleryActive() const;
  // The icon of a slime: the user's icon file when there is one, else the
  // shipped one, decoded once and kept (also a failure: the warning
  // "Error loading icon file - PATH: ERROR" and null, never tried again).
  std::shared_ptr<engine::Texture2D> GetSlimeImage(const std::string& name);
  // The table's entry for `name`. A name it lacks: the error "Unable to
  // change slime: NAME" and the default slime's entry; ArgumentError "Unable
  // to load default slime: Slime1" when the default slime is missing too.
  DataUIElement SlimeNameToElement(std::string_view name) const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline UIGallery* instance = nullptr;
};

}  // namespace slimetoy
