// The text-file, folder and home-folder services of platform.h, shared by
// both backends; each backend's table of services points at them.
#pragma once

#include <cstdint>
#include <string>

namespace common {

std::string HomeFolder();
std::int64_t QueryFileLength(const std::string& path);
bool OpenForReading(const std::string& path);
void OpenTextInMemory(std::string bytes);
bool OpenForWriting(const std::string& path);
bool AtEndOfFile();
std::string ReadTextLine();
void WriteTextLine(const std::string& text);
void CloseTextFile();
bool CreateFolders(const std::string& path);

}  // namespace common
