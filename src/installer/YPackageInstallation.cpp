#include "installer/YKestrawinEngine.h"

void YKestrawinEngine::CreatePathMacros() {}
void YKestrawinEngine::BuildPackageItems() {}
void YKestrawinEngine::InstallPackage(YPackageItem*, bool, bool, float) {}
void YKestrawinEngine::UpdateSelectedComponentsAndPaths(YXMLItem&, bool) {}
