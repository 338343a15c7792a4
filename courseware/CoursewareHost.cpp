#include "courseware/CoursewareHost.h"

#include "skin/parse/ZBSkinLoader.h"

namespace {
CoursewareHost* g_host = nullptr;
}  // namespace

void SetCoursewareHost(CoursewareHost* host) { g_host = host; }
CoursewareHost* GetCoursewareHost() { return g_host; }

std::string CoursewareText(const char* key, const char* fallback) {
  ZBSkinLoader* skin = g_host ? g_host->GetSkin() : nullptr;
  return skin ? skin->GetString(key, fallback) : std::string(fallback);
}
