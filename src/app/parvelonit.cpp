// The program body: builds the posting window and runs it. An error that escapes it ends the
// program with the last-resort box and exit code 1 (platform::Program).
#include "platform/application.h"
#include "prvelonit.h"

int main(int argc, char** argv)
{
    return platform::Program(argc, argv, [](platform::Application& Application) {
        Application.Initialize();
        Application.SetTitle("Parvelo");
        Application.CreateForm(fparvelo);
        Application.Run();
    });
}
