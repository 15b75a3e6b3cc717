// The Qt backend's table of services: the default of every binary that
// links this backend.
#include "platform/audio/engine.h"
#include "platform/common/files.h"
#include "platform/qt/internal.h"
#include "platform/services.h"

namespace {

using namespace qtbackend;

constexpr PlatformServices Table{
    .beginDrawing = &service::BeginDrawing,
    .endDrawing = &service::EndDrawing,
    .presentFrame = &service::PresentFrame,
    .clearFrame = &service::ClearFrame,
    .fillRect = &service::FillRect,
    .fillCircle = &service::FillCircle,
    .drawLine = &service::DrawLine,
    .drawString = &service::DrawString,
    .setTextTransparent = &service::SetTextTransparent,
    .measureTextWidth = &service::MeasureTextWidth,
    .measureTextHeight = &service::MeasureTextHeight,
    .prepareFont = &service::PrepareFont,
    .useFont = &service::UseFont,
    .startKeyboard = &service::StartKeyboard,
    .pollKeyboard = &service::PollKeyboard,
    .isKeyHeld = &service::IsKeyHeld,
    .wasKeyReleased = &service::WasKeyReleased,
    .nowMs = &service::NowMs,
    .sleepMs = &service::SleepMs,
    .setUpApplication = &service::SetUpApplication,
    .activateApplication = &service::ActivateApplication,
    .openGameWindow = &service::OpenGameWindow,
    .prepareDrawingSystem = &service::PrepareDrawingSystem,
    .openGameScreen = &service::OpenGameScreen,
    .changeWindowTitle = &service::ChangeWindowTitle,
    .raiseGameWindow = &service::RaiseGameWindow,
    .shutDownWindow = &service::ShutDownWindow,
    .exitProcess = &service::ExitProcess,
    .nextWindowEvent = &service::NextWindowEvent,
    .postMenuCommand = &service::PostMenuCommand,
    .buildMenuBar = &service::BuildMenuBar,
    .addMenu = &service::AddMenu,
    .addMenuItem = &service::AddMenuItem,
    .addMenuSeparator = &service::AddMenuSeparator,
    .checkMenuItem = &service::CheckMenuItem,
    .renameMenuItem = &service::RenameMenuItem,
    .askYesNo = &service::AskYesNo,
    .showNotice = &service::ShowNotice,
    .askForText = &service::AskForText,
    .showAlert = &service::ShowAlert,
    .openWithSystem = &service::OpenWithSystem,
    .homeFolder = &common::HomeFolder,
    .queryFileLength = &common::QueryFileLength,
    .openForReading = &common::OpenForReading,
    .openTextInMemory = &common::OpenTextInMemory,
    .openForWriting = &common::OpenForWriting,
    .atEndOfFile = &common::AtEndOfFile,
    .readTextLine = &common::ReadTextLine,
    .writeTextLine = &common::WriteTextLine,
    .closeTextFile = &common::CloseTextFile,
    .createFolders = &common::CreateFolders,
    .startSoundOutput = &service::StartSoundOutput,
    .loadSoundFromImage = &audio::LoadSoundFromImage,
    .slotHasSound = &audio::SlotHasSound,
    .releaseSound = &audio::ReleaseSound,
    .setSlotVolume = &audio::SetSlotVolume,
    .startVoice = &audio::StartVoice,
    .stopSoundOutput = &audio::StopSoundOutput,
};

}  // namespace

const PlatformServices& BackendServices() { return Table; }
