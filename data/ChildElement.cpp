/*
 * Converts a decoration set between its stored and live forms. Loading turns material records into
 * shared materials and a non-empty template name into the shared template; capturing turns them
 * back into records and a name. The remaining members are copied.
 */
#include "data/ChildElement.h"

#include "data/ChildElementData.h"
#include "data/MissingMaterialElementException.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Material.h"
#include "util/CommonUtils.h"

namespace slimetoy {

ChildElement::ChildElement(const ChildElementData& src) {
  // Only an empty name means "no decorations"; the name does not pick the
  // template: every set uses the one at kTemplatePath.
  if (src.childObject != std::string()) {
    childObject = engine::Resources::Load<engine::NodeTemplate>(kTemplatePath);
    if (!childObject)
      MissingMaterialElementException::throwIfEnabled("Missing Child Object: " + src.childObject.value_or("null"));
  }
  if (src.childMaterials) {
    childMaterials.resize(src.childMaterials->size());
    // A null entry keeps its place as a null pointer, so material indexes match the stored list.
    for (size_t i = 0; i < childMaterials.size(); ++i)
      if (const auto& md = (*src.childMaterials)[i]) childMaterials[i] = md->GetMaterial();
  }
  decoName = src.decoName.value_or(std::string());
  childCount = src.childCount;
  allowChild3dRotation = src.allowChild3dRotation;
  allowChildStretch = src.allowChildStretch;
  childHeight = src.childHeight;
  // A set decoded from a file that lacks the scale holds 0 and gets the normal size 1; a stored
  // 0.5 stays 0.5.
  childScale = src.childScale == 0.0f ? 1.0f : src.childScale;
}

ChildElementData::ChildElementData(const ChildElement& src) {
  // A missing template is stored as an empty string, not null, because the loading constructor
  // loads the template for null.
  childObject = src.childObject ? CommonUtils::CleanObjName(src.childObject->Name()) : std::string();
  if (!src.childMaterials.empty()) {
    childMaterials.emplace();
    childMaterials->reserve(src.childMaterials.size());
    for (const auto& m : src.childMaterials) childMaterials->emplace_back(MaterialData(m.get()));
  }
  decoName = src.decoName;
  childCount = src.childCount;
  allowChild3dRotation = src.allowChild3dRotation;
  allowChildStretch = src.allowChildStretch;
  childScale = src.childScale;
  childHeight = src.childHeight;
}

}  // namespace slimetoy
