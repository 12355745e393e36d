// Puts the program's windows into one state (a dialog up, a print running)
// with the program's own signal handling, and says READY with its temporary
// folder once there; tst_fault_signals then sends a real signal.
//   signal_states STATE PROGRAM_FOLDER

#include "app/SessionEnd.h"
#include "storage/DataFile.h"
#include "widgets/Grid.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterPrinting.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>

#include <cstdio>

namespace {

// Prints READY with the value of TMPDIR and flushes at once, so the line reaches whoever reads
// this process's output before any signal can arrive.
void ready()
{
    std::printf("READY %s\n", qgetenv("TMPDIR").constData());
    std::fflush(stdout);
}

// Says READY once a modal dialog is up.
void readyWhenDialogIsUp()
{
    // The timer is parented to qApp and polls every 20 ms because the click or exec() that follows
    // blocks inside the dialog's own event loop, and only a timer can see the dialog from there.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        // The timer stops on the first poll that finds a modal widget, so READY is printed only
        // once.
        if (QApplication::activeModalWidget()) {
            poll->stop();
            ready();
        }
    });
    poll->start(20);
}

} // namespace

int main(int argc, char *argv[])
{
    // Signal handling is set up before the QApplication exists; if it fails, the process exits
    // with 2, the same code as a wrong argument count.
    const bool caught = SessionEnd::catchSignals();
    QApplication app(argc, argv);
    if (argc != 3 || !caught)
        return 2;
    const QString state = QString::fromLocal8Bit(argv[1]);
    // The folder is held for the whole run; the printing state writes its PDF into it.
    const std::unique_ptr<QTemporaryDir> temporary = SessionEnd::privateTemporaryFolder();
    if (!temporary)
        return 2;

    Session session;
    session.programFolder = QString::fromLocal8Bit(argv[2]);
    session.store = DataFile::openInFolder(session.programFolder);
    if (!session.store)
        return 2;
    RegisterWindow window(session);
    SessionEnd::endOnSignal(&window);
    window.show();
    // Built for every state but shown only in the codes state.
    CodeEditor codes(session);

    // A zero-delay shot runs only once app.exec() is turning the event loop, so the polling timer
    // can fire while a dialog started here blocks.
    QTimer::singleShot(0, &window, [&] {
        // Row 1 is chosen first in every state, so the edit and delete buttons have a row to act
        // on.
        window.GridData->chooseRow(1);
        if (state == u"idle") {
            ready();
        } else if (state == u"edit") {
            readyWhenDialogIsUp();
            window.cmdEditData->click();
        } else if (state == u"confirm") {
            readyWhenDialogIsUp();
            window.cmdDelData->click();
        } else if (state == u"message") {
            readyWhenDialogIsUp();
            Mmsg(QStringLiteral("הודעה"), MessageButtons::OK, &window);
        } else if (state == u"printer") {
            readyWhenDialogIsUp();
            // exec() does not return while the dialog is up, so the poll has to be armed before
            // it.
            window.newPrintDialog()->exec();
        } else if (state == u"codes") {
            codes.show();
            // Leaves the first code box holding text that has not been saved when the signal
            // comes.
            codes.findChild<QLineEdit *>(QStringLiteral("Text1_0"))->setText(QStringLiteral("*999"));
            ready();
        } else if (state == u"printing") {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(temporary->filePath(QStringLiteral("register.pdf")));
            // READY comes before the print starts so the signal can land during it; PRINTED
            // appears only if printRegister returns a positive count.
            ready();
            if (printRegister(printer, window.shownEntries(),
                              Paper::registerColumns(RegisterKind::Extensions))
                > 0)
                std::puts("PRINTED");
        }
    });
    const int code = app.exec();
    // A session ended through SessionEnd counts as success, whatever code the event loop returned.
    return SessionEnd::ended() ? 0 : code;
}
