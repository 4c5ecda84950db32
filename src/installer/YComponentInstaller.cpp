#include "installer/YComponentInstaller.h"

#include "installer/YKestrawinEngine.h"
#include "system/files/YFile.h"

void YInstallerFileOps::Rename(const YString& oldPath, const YString& newPath) { YFile::Rename(oldPath, newPath); }
void YInstallerFileOps::Delete(const YString& path) { YFile::Delete(path); }
void YInstallerFileOps::RemoveDirectory(const YString& path) { YFile::RemoveDirectory(path); }

YComponentInstaller::YComponentInstaller(YKestrawinEngine* owner) : m_owner(owner) {}

YComponentInstaller::~YComponentInstaller() = default;

void YComponentInstaller::Execute(YXMLItem&, YLargeResourceLibrary* library, bool) { m_library = library; }
