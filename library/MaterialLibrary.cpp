#include "library/MaterialLibrary.h"

#include "core/ConfigKeys.h"
#include "core/Log.h"

void ImportMaterialLibrary() {
  if (IsMaterialIndexLoaded()) return;
  LogInfo("素材库  ：素材索引尚未建立，暂不导入素材");
}
