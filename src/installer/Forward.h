#pragma once

// The installer engine's classes, for headers that only pass them by reference or pointer.

class YKestrawinEngine;
class YInstallItem;
class YPackageItem;
class YPluginEntry;
class YComponentInstaller;
struct YFileItemOptions;
class YInstallerFileOps;
class YEngineObserver;
class YQuestionPresenter;
class YEngineApplication;
class YHeadlessApplication;
class YJobServices;
struct YDownloadResult;
