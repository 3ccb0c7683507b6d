// The window under faults: a build thread the system refuses, and a FIFO
// under the database's name. Either is reported in a message and the window
// goes on.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/window/window_harness.h"
#include "window/main_form.h"

namespace zv {

class WindowFaultTest : public WindowHarness {
  Q_OBJECT

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // No address space left for a thread's stack: std::thread throws, as under
  // a process limit.
  void buildThreadRefused() {
    FakeBuild fake;
    fake.release = true;
    TForm1 form(fake.Function());
    Start(form);  // answered No: the window runs without distances
    QCOMPARE(questions_.size(), std::size_t{1});

    unsigned long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + (2ull << 20);
    QCOMPARE(::setrlimit(RLIMIT_AS, &limited), 0);
    form.Buttons[4]->click();  // what computes the database anew
    ::setrlimit(RLIMIT_AS, &saved);
    QTRY_VERIFY(!form.BuildRunning());
    if (fake.calls.load() > 0) QSKIP("the thread started on a stack the process had kept from an earlier thread");
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(messages_[0])
                 .startsWith(QString::fromUtf8("Не удалось рассчитать базу данных: не удалось запустить поток")),
             messages_[0].c_str());
    // And goes on: the board takes clicks again.
    Click(form, SquareCentre(1));
    QCOMPARE(form.Model().Position()[1], Piece);
    QVERIFY(!std::filesystem::exists(DatabasePath(dir_->path())));
  }

  // Opening a FIFO for reading would wait for a writer, and the window would
  // never paint.
  void fifoUnderTheFileName() {
    QCOMPARE(::mkfifo(DatabasePath(dir_->path()).c_str(), 0600), 0);
    TForm1 form;
    Start(form);
    QVERIFY(questions_.empty());  // something is there: no offer to compute
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(messages_[0]).contains(QStringLiteral("not a regular file but a FIFO")),
             messages_[0].c_str());
    QVERIFY(!form.Model().DatabaseLoaded());
    QVERIFY(PixelAt(Grab(form), 30, 230) == BoardLightColor);
    Click(form, SquareCentre(1));
    QCOMPARE(form.Model().Position()[1], Piece);
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::WindowFaultTest>(argc, argv); }

#include "window_fault_test.moc"
