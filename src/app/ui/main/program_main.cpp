#include "app/ui/main/program_main.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/build_info.h"
#include "app/ui/main/main_window.h"
#include "app/ui/main/single_instance.h"
#include "platform/files/app_folder.h"
#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"

namespace {

// VmHWM of this process, in kB; 0 when it cannot be read.
long PeakResidentKb() {
    long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                break;
        }
        std::fclose(status);
    }
    return kb;
}

}  // namespace

void NameApplication(QApplication& application) {
    application.setApplicationName(app::ProgramName);
    application.setApplicationVersion(app::ProgramVersion);
}

int ProgramMain(int argc, char** argv) {
    QApplication application(argc, argv);
    NameApplication(application);

    const std::filesystem::path folder = platform::AppFolder();
    try {
        platform::ForceDirs(folder, 0700);
    } catch (const platform::IoError&) {
        // The main window reports the folder it cannot use.
    }
    TOnlyOpenOnce guard(
        TOnlyOpenOnce::SocketPathFor(QString::fromStdString(folder.string()), "TARVOLEN"));
    if (!guard.Loaded())
        return 0;  // the running instance comes forward instead

    TForm1 window;
    QObject::connect(&guard, &TOnlyOpenOnce::ActivationRequested, &window, &TForm1::BringForward);
    app::StartupInputs inputs;
    inputs.AppFolder = folder;
    if (!window.FormCreate(inputs))
        return 1;
    // The start-up benchmark's mark: once the window stands loaded, say so with the peak of
    // memory so far (the parent's wait counts the memory it had itself when it forked) and end.
    if (std::getenv("TARVOLEN_QUIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &application, [] {
            std::fprintf(stdout, "peak_kb %ld\n", PeakResidentKb());
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return application.exec();
}
