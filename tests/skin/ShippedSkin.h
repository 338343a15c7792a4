// The shipped skin resources as the program carries them (compiled in under their numbers):
// the skin documents, the sizes of the sprite sheets, and the names of the images that the
// program's windows ask for.
#pragma once

#include <array>
#include <string>

#include "platform/base/Geometry.h"

namespace testing_support {

// The bytes of skin document 129 (Chinese) or 330 (English); empty when there is none.
std::string ShippedDocument(int number);
// Width and height of sprite sheet 300 or 301; 0 x 0 when there is none.
SIZE ShippedSheetSize(int number);

inline constexpr std::array<const char*, 82> kShippedImageNames = {
    "skin_base", "img_list_msk", "img_list_drdc", "skin", "img_list_video", "img_list_pic", "img_edit_srh",
    "img_close", "img_velmar", "jiaoju_size", "jiaoju_close", "yuangui_rotate", "yuangui_close",
    "yuangui_size", "yuangui_legm", "yuangui_leg1", "yuangui_leg2", "img_uncheck", "img_check",
    "layer_tuxiang", "layer_xiaoying", "layer_zhuanchang", "layer_zhimu", "layer_yinping", "layer_peiyin",
    "layer_tbn_open_sound", "layer_tbn_open_sound_hot", "layer_tbn_close_sound", "layer_tbn_close_sound_hot",
    "layer_tbn_add", "layer_tbn_add_hot", "layer_tbn_del", "layer_tbn_del_hot", "layer_tbn_lock",
    "layer_tbn_lock_hot", "layer_tbn_unlock", "layer_tbn_unlock_hot", "cursor_left", "cursor_mid",
    "cursor_right", "material_video", "material_audio", "material_pic", "material_text", "material_zhuanchang",
    "material_file_not_exists", "Rahmen1_TopLeft", "Rahmen1_Top", "Rahmen1_TopRight", "Rahmen1_Right",
    "Rahmen1_BottomRight", "Rahmen1_Bottom", "Rahmen1_BottomLeft", "Rahmen1_Left", "Rahmen1_All",
    "Rahmen2_TopLeft", "Rahmen2_Top", "Rahmen2_TopRight", "Rahmen2_Right", "Rahmen2_BottomRight",
    "Rahmen2_Bottom", "Rahmen2_BottomLeft", "Rahmen2_Left", "Rahmen2_All", "Rahmen3_TopLeft", "Rahmen3_Top",
    "Rahmen3_TopRight", "Rahmen3_Right", "Rahmen3_BottomRight", "Rahmen3_Bottom", "Rahmen3_BottomLeft",
    "Rahmen3_Left", "Rahmen3_All", "Rahmen4_TopLeft", "Rahmen4_Top", "Rahmen4_TopRight", "Rahmen4_Right",
    "Rahmen4_BottomRight", "Rahmen4_Bottom", "Rahmen4_BottomLeft", "Rahmen4_Left", "Rahmen4_All"};

}  // namespace testing_support
