#include "tools/dunmeir/help/HelpKeyTexts.h"

const char* HelpKeyActionText(KeyAction action, HelpLanguage language) {
  return KeyActionText(action, language == HelpLanguage::English);
}

const char* HelpKeyScopeText(KeyScope scope, HelpLanguage language) {
  const bool english = language == HelpLanguage::English;
  switch (scope) {
    case KeyScope::Anywhere: return english ? "Anywhere, even when another program has the focus" : "任何时候（即使其他程序在前台）";
    case KeyScope::OverPicture: return english ? "Main window, pointer over the picture" : "主界面，鼠标在画面上";
    case KeyScope::InMainWindow: return english ? "Main window" : "主界面";
  }
  return "";
}
