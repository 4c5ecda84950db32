// The kestrawin program: the application's module behind the framework's entry function.

#include "app/YKestrawinModule.h"

int main(int argc, char** argv) {
    SetApplicationModuleFactory(&CreateKestrawinModule);
    return RunProgram(argc, argv);
}
