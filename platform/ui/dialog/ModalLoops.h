// Every modal loop of the layer (dialogs and message boxes, file and folder choosers, the
// colour chooser, pop-up menus) passes one count, so that a program can tell its windows that
// something modal runs over them without each dialog saying so.
// Thread: the UI thread only.
#pragma once

namespace platform::ui {

// Called with +1 as a modal loop begins and -1 as it ends (nested loops each count once);
// null removes it. The observer must not start a modal loop itself.
void SetModalLoopObserver(void (*observer)(int change));

// The modal loops running now.
int ModalLoopsRunning();

}  // namespace platform::ui
