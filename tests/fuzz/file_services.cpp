// The default table of services of the fuzz targets, which link no backend:
// the shared file and folder services alone. Nothing else of the platform
// is called by the code under test; any other entry is null.
#include "platform/common/files.h"
#include "platform/services.h"

const PlatformServices& BackendServices() {
    static const PlatformServices table = [] {
        PlatformServices t{};
        t.homeFolder = &common::HomeFolder;
        t.queryFileLength = &common::QueryFileLength;
        t.openForReading = &common::OpenForReading;
        t.openTextInMemory = &common::OpenTextInMemory;
        t.openForWriting = &common::OpenForWriting;
        t.atEndOfFile = &common::AtEndOfFile;
        t.readTextLine = &common::ReadTextLine;
        t.writeTextLine = &common::WriteTextLine;
        t.closeTextFile = &common::CloseTextFile;
        t.createFolders = &common::CreateFolders;
        return t;
    }();
    return table;
}
