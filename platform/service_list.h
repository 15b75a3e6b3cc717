// Every service of platform.h, once, in the order of platform.h:
//
//   ZV_SERVICE(field, Function, where, arity, letter, kept, played)
//
// - field: its entry in PlatformServices (services.h);
// - Function: its function in platform.h;
// - where: the namespace holding a backend's definition: `backend` (the
//   backend's own), `common` (the file services both backends share) or
//   `audio` (the sound engine);
// - arity: its number of parameters, from which dispatch.cpp writes its
//   definition in platform.h's terms (a wrong one fails the build);
// - letter, kept, played: how a recorded game keeps its results and what
//   watching or replaying does with the call (platform/recording/format.h,
//   enums Kept and Played); the letter starts its results in the file,
//   0 when it has none.
//
// Include it with ZV_SERVICE defined; it undefines it.
ZV_SERVICE(beginDrawing, BeginDrawing, backend, 0, 'b', ChangesFromTrue, ShownWhenTrue)
ZV_SERVICE(endDrawing, EndDrawing, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(presentFrame, PresentFrame, backend, 0, 0, Frame, Shown)
ZV_SERVICE(clearFrame, ClearFrame, backend, 1, 0, Nothing, Shown)
ZV_SERVICE(fillRect, FillRect, backend, 5, 0, Nothing, Shown)
ZV_SERVICE(fillCircle, FillCircle, backend, 4, 0, Nothing, Shown)
ZV_SERVICE(drawLine, DrawLine, backend, 5, 0, Nothing, Shown)
ZV_SERVICE(drawString, DrawString, backend, 5, 0, Nothing, Shown)
ZV_SERVICE(setTextTransparent, SetTextTransparent, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(measureTextWidth, MeasureTextWidth, backend, 1, 'w', PerFontText, Withheld)
ZV_SERVICE(measureTextHeight, MeasureTextHeight, backend, 1, 'v', PerFontText, Withheld)
ZV_SERVICE(prepareFont, PrepareFont, backend, 4, 0, FontPrepared, Shown)
ZV_SERVICE(useFont, UseFont, backend, 1, 0, FontChosen, Shown)
ZV_SERVICE(startKeyboard, StartKeyboard, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(isKeyHeld, IsKeyHeld, backend, 1, 'h', ChangesFromFalse, Withheld)
ZV_SERVICE(wasKeyReleased, WasKeyReleased, backend, 1, 'r', Unusual, Withheld)
ZV_SERVICE(nowMs, NowMs, backend, 0, 0, Clock, Withheld)
ZV_SERVICE(sleepMs, SleepMs, backend, 1, 0, Nothing, Withheld)
ZV_SERVICE(setUpApplication, SetUpApplication, backend, 0, 'A', EveryCall, ShownOrEnd)
ZV_SERVICE(activateApplication, ActivateApplication, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(openGameWindow, OpenGameWindow, backend, 1, 'W', EveryCall, Titled)
ZV_SERVICE(prepareDrawingSystem, PrepareDrawingSystem, backend, 0, 'D', EveryCall, ShownOrEnd)
ZV_SERVICE(openGameScreen, OpenGameScreen, backend, 0, 'G', EveryCall, ShownOrEnd)
ZV_SERVICE(changeWindowTitle, ChangeWindowTitle, backend, 1, 0, Nothing, Titled)
ZV_SERVICE(raiseGameWindow, RaiseGameWindow, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(shutDownWindow, ShutDownWindow, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(exitProcess, ExitProcess, backend, 1, 0, End, Shown)
ZV_SERVICE(nextWindowEvent, NextWindowEvent, backend, 0, 'e', Unusual, Withheld)
ZV_SERVICE(postMenuCommand, PostMenuCommand, backend, 1, 0, Nothing, Withheld)
ZV_SERVICE(buildMenuBar, BuildMenuBar, backend, 0, 'M', EveryCall, ShownWhenTrue)
ZV_SERVICE(addMenu, AddMenu, backend, 1, 0, Nothing, Shown)
ZV_SERVICE(addMenuItem, AddMenuItem, backend, 2, 0, Nothing, Shown)
ZV_SERVICE(addMenuSeparator, AddMenuSeparator, backend, 0, 0, Nothing, Shown)
ZV_SERVICE(checkMenuItem, CheckMenuItem, backend, 2, 0, Nothing, Shown)
ZV_SERVICE(renameMenuItem, RenameMenuItem, backend, 2, 0, Nothing, Shown)
ZV_SERVICE(askYesNo, AskYesNo, backend, 2, 'Y', EveryCall, Asked)
ZV_SERVICE(showNotice, ShowNotice, backend, 2, 0, Nothing, Asked)
ZV_SERVICE(askForText, AskForText, backend, 3, 'T', EveryCall, Asked)
ZV_SERVICE(showAlert, ShowAlert, backend, 3, 'X', EveryCall, Asked)
ZV_SERVICE(openWithSystem, OpenWithSystem, backend, 1, 0, Nothing, Withheld)
ZV_SERVICE(homeFolder, HomeFolder, common, 0, 'H', HomePath, Withheld)
ZV_SERVICE(queryFileLength, QueryFileLength, common, 1, 'Q', EveryCall, Withheld)
ZV_SERVICE(openForReading, OpenForReading, common, 1, 'R', EveryCall, Withheld)
ZV_SERVICE(openTextInMemory, OpenTextInMemory, common, 1, 0, Nothing, Withheld)
ZV_SERVICE(openForWriting, OpenForWriting, common, 1, 'V', EveryCall, Withheld)
ZV_SERVICE(atEndOfFile, AtEndOfFile, common, 0, 'Z', EveryCall, Withheld)
ZV_SERVICE(readTextLine, ReadTextLine, common, 0, 'L', EveryCall, Withheld)
ZV_SERVICE(writeTextLine, WriteTextLine, common, 1, 0, Nothing, Withheld)
ZV_SERVICE(closeTextFile, CloseTextFile, common, 0, 0, Nothing, Withheld)
ZV_SERVICE(createFolders, CreateFolders, common, 1, 'F', EveryCall, Withheld)
ZV_SERVICE(startSoundOutput, StartSoundOutput, backend, 0, 'O', EveryCall, Shown)
ZV_SERVICE(loadSoundFromImage, LoadSoundFromImage, audio, 3, 'l', ChangesFromTrue, Shown)
ZV_SERVICE(slotHasSound, SlotHasSound, audio, 1, 's', ChangesFromTrue, Withheld)
ZV_SERVICE(releaseSound, ReleaseSound, audio, 1, 0, Nothing, Shown)
ZV_SERVICE(setSlotVolume, SetSlotVolume, audio, 2, 0, Nothing, Shown)
ZV_SERVICE(startVoice, StartVoice, audio, 2, 0, Nothing, Shown)
ZV_SERVICE(stopSoundOutput, StopSoundOutput, audio, 0, 0, Nothing, Shown)
#undef ZV_SERVICE
