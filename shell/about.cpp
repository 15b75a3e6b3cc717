// The About box.
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell_internal.h"

int ShowAboutBox() {
    const int button = ShowAlert(AboutMessage, AboutDetails, {AboutOkButton, AboutAppsButton});
    // The first button ("Ok") gives 2, the second 1.
    return button == 1 ? 1 : 2;
}
