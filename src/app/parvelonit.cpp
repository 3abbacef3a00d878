// The program body: builds the posting window and runs it.
#include "platform/application.h"
#include "prvelonit.h"

int main(int argc, char** argv)
{
    platform::Application Application(argc, argv);
    Application.Initialize();
    Application.SetTitle("Parvelo");
    Application.CreateForm(fparvelo);
    return Application.Run();
}
