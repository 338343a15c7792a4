// What the help pages say of each key of the main program, in both languages. Plain data; any
// thread.
#pragma once

#include "core/ProgramKeys.h"

enum class HelpLanguage { Chinese, English };

// The action in a few words; nullptr for an action the pages have no words for (the page
// generator refuses to write a page then).
const char* HelpKeyActionText(KeyAction action, HelpLanguage language);

// Where the key works.
const char* HelpKeyScopeText(KeyScope scope, HelpLanguage language);
