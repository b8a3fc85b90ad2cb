// tallyvane-desktop [--app-folder DIR]: the windowed program. The installation is chosen as for
// tallyvane (--app-folder, else TALLYVANE_HOME, else the per-user data folder); the start-up is
// the data module's, and a failed start-up shows its notice and ends the program; so does a login
// without a confirmed user. The account check follows 3 seconds after the window shows.
#include "app/AppFolder.h"
#include "app/Tdm.h"
#include "app/UserStore.h"
#include "export/ExportProgramFile.h"
#include "page/PagePrinter.h"
#include "store/SharedEngine.h"
#include "ui/DesktopApplication.h"
#include "ui/DesktopPrinters.h"
#include "ui/DialogNotices.h"
#include "ui/LoginDialog.h"
#include "ui/MainWindow.h"
#include "ui/ReportSession.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The help pane's browser refuses to run as root inside its sandbox (containers, kiosks).
    if (getuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    tv::ui::DesktopApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyvane Results"));
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString folder = qEnvironmentVariable("TALLYVANE_HOME");
    if (!args.isEmpty() && args.first().startsWith(QLatin1String("--app-folder="))) {
        folder = args.takeFirst().section(QLatin1Char('='), 1);
        if (folder.isEmpty()) {
            err << "tallyvane-desktop: --app-folder needs a folder, not an empty text" << Qt::endl;
            return 2;
        }
    } else if (!args.isEmpty() &&
               (args.first() == QLatin1String("--app-folder") || args.first() == QLatin1String("-a"))) {
        if (args.size() < 2 || args.at(1).isEmpty()) {
            err << "tallyvane-desktop: --app-folder needs a folder" << Qt::endl;
            return 2;
        }
        folder = args.at(1);
        args = args.mid(2);
    }
    if (!args.isEmpty()) {
        err << "usage: tallyvane-desktop [--app-folder DIR]" << Qt::endl;
        return 2;
    }
    if (folder.isEmpty()) folder = tv::app::defaultAppFolder();
    if (!QDir().mkpath(folder)) {
        err << "tallyvane-desktop: the folder " << QDir::toNativeSeparators(folder) << " cannot be created" << Qt::endl;
        return 1;
    }

    // The same engine mode as the command line's, so that a command can list or print while the
    // window is open; without it the window holds the store alone, which a command then says.
    tv::store::shareEmbeddedEngine();

    tv::ui::DialogNotices notices;
    tv::app::UserStore users;
    tv::app::Tdm tdm(QDir(folder).absolutePath() + QLatin1Char('/'), notices, users);
    tdm.hooks.loadExportProgram = [](tv::app::Tdm& dm) {
        const tv::exports::ExportProgramText program = tv::exports::loadExportProgram(dm.AppFolder);
        if (!program.error.isEmpty())
            dm.ShowNotice(program.fromFile ? QStringLiteral("EXPORT.DAT cannot be read")
                                           : QStringLiteral("EXPORT.DAT cannot be saved"),
                          program.error);
    };
    if (!tdm.DataModuleCreate()) return 1; // its notice has been shown

    {
        tv::ui::TfPass login(tdm);
        login.exec();
        if (!login.confirmed()) return 0; // no confirmed user: the program ends
    }

    tv::ui::DesktopPrinters printers;
    tv::ui::TfMain window(tdm, printers);
    notices.setParentWindow(&window);
    printers.attach(window.session().renderer().pagePrinter(), &window);
    window.prompts.printerSetup = [&printers](QWidget* parent) { return printers.setUp(parent); };
    window.show();
    window.startAccountCheck();
    return app.exec();
}
