// Placeholder until the file services land.
#include "platform/platform.h"
std::int64_t QueryFileLength(const std::string&) { return -1; }
bool OpenForReading(const std::string&) { return false; }
bool OpenForWriting(const std::string&) { return false; }
bool AtEndOfFile() { return true; }
std::string ReadTextLine() { return {}; }
void WriteTextLine(const std::string&) {}
void CloseTextFile() {}
std::string HomeFolder() { return {}; }
