// SPDX-License-Identifier: GPL-3.0-or-later
// The window under faults: a build thread the system refuses, a FIFO under
// the database's name, a zero-filled database, settings it cannot read, a
// folder it cannot write to, a player's record with another file's log
// beside it or under a file size limit. Each is reported in a message and the
// window goes on.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/record_texts.h"
#include "database/pause_points.h"
#include "tests/record_files.h"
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
    QVERIFY2(QString::fromStdString(messages_[0]).contains(QString::fromUtf8("это не обычный файл, а канал FIFO")),
             messages_[0].c_str());
    QVERIFY(!form.Model().DatabaseLoaded());
    QVERIFY(PixelAt(Grab(form), 30, 230) == BoardLightColor);
    Click(form, SquareCentre(1));
    QCOMPARE(form.Model().Position()[1], Piece);
  }

  // The file cut short while the window reads it: a short read is an error,
  // not a shorter file.
  void fileCutShortWhileRead() {
    const std::filesystem::path file = DatabasePath(dir_->path());
    std::ofstream{file};
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(PositionCount));
    static std::filesystem::path cutShort;
    cutShort = file;
    SetPausePointHook([](PausePoint point) {
      if (point == PausePoint::PartRead) std::filesystem::resize_file(cutShort, 100'000'000);
    });
    TForm1 form;
    Start(form);
    SetPausePointHook(nullptr);
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(messages_[0]).contains(QString::fromUtf8("он изменился во время чтения")),
             messages_[0].c_str());
  }

  // A file of the right size, zeroed: refused by the spot check at loading,
  // not taken for distances.
  void zeroFilledDatabase() {
    const std::filesystem::path file = DatabasePath(dir_->path());
    std::ofstream{file};
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(PositionCount));
    TForm1 form;
    Start(form);
    QVERIFY(questions_.empty());
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(messages_[0]).contains(QString::fromUtf8("только у цели")), messages_[0].c_str());
  }

  // Another database's log beside the record: the window says so, records
  // nothing, and leaves both files as they were, also when it closes.
  void foreignLogBesideTheRecord() {
    const std::filesystem::path record = dataDir_->path() / "zorventala" / RecordFileName;
    std::filesystem::create_directories(record.parent_path());
    QVERIFY(MakeClosedRecord(record, 300));
    QVERIFY(PutAForeignLogBeside(record));
    const auto before = FolderBytes(record.parent_path());
    {
      TForm1 form;
      Start(form);
      QCOMPARE(messages_.size(), std::size_t{1});
      QVERIFY2(QString::fromStdString(messages_[0]).contains(QString::fromUtf8("лежит чужой журнал")),
               messages_[0].c_str());
      form.close();
    }
    QVERIFY(FolderBytes(record.parent_path()) == before);
  }

  // A file size limit below what the record's first start needs: the window
  // is not ended by SIGXFSZ (this process keeps the default action), says it
  // cannot write, and goes on.
  void fileSizeLimitAtStart() {
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 16 << 10;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    {
      TForm1 form;
      Start(form);
      form.close();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0], RecordProblemText({RecordFault::WriteFailed, {}},
                                             (dataDir_->path() / "zorventala" / RecordFileName).string()));
  }

  // A window killed while it wrote the database leaves its temporary file;
  // the next start removes it, as the command line's build does.
  void staleTemporaryFileRemoved() {
    std::filesystem::path stale = DatabasePath(dir_->path());
    stale += ".tmp00c0ffee00c0ffee";
    std::ofstream(stale) << "left by a killed build";
    TForm1 form;
    Start(form);
    QVERIFY(!std::filesystem::exists(stale));
  }

  void unusableSettings_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo" << QString::fromUtf8("это не обычный файл, а канал FIFO");
    QTest::newRow("a directory") << "directory" << QString::fromUtf8("это не обычный файл, а папка");
    QTest::newRow("no read permission") << "unreadable" << QString::fromUtf8("не удалось прочитать");
  }

  // Settings that cannot be read are skipped with a message; a FIFO is not
  // even opened, which would wait for a writer before the window shows.
  void unusableSettings() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == "unreadable" && ::geteuid() == 0) QSKIP("root reads a file without read permission");
    const std::filesystem::path file = settingsDir_->path() / "zorventala" / "zorventala.conf";
    std::filesystem::create_directories(file.parent_path());
    if (kind == "fifo") QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
    if (kind == "directory") std::filesystem::create_directory(file);
    if (kind == "unreadable") {
      std::ofstream(file) << "[window]\nzoom=200\n";
      std::filesystem::permissions(file, std::filesystem::perms::none);
    }
    TForm1 form;
    Start(form);
    QCOMPARE(form.Zoom(), 100);
    QCOMPARE(messages_.size(), std::size_t{1});
    const QString message = QString::fromStdString(messages_[0]);
    QVERIFY2(message.startsWith(QString::fromUtf8("Настройки окна не прочитаны")) && message.contains(reason),
             messages_[0].c_str());
    // Zooming works, and writes nothing there.
    Key(form, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(form.Zoom(), 150);
    if (kind == "fifo") QVERIFY(std::filesystem::is_fifo(file));
    if (kind == "directory") QVERIFY(std::filesystem::is_directory(file));
  }

  void buildWhereNothingCanBeWritten_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no write permission") << "read-only";
    QTest::newRow("the folder deleted") << "deleted";
  }

  // The folder is checked before the computation, not after it.
  void buildWhereNothingCanBeWritten() {
    QFETCH(QString, kind);
    if (kind == "read-only") {
      if (::geteuid() == 0) QSKIP("root writes in a folder without write permission");
      std::filesystem::permissions(dir_->path(),
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    } else {
      const std::filesystem::path gone = dir_->path() / "gone";
      std::filesystem::create_directory(gone);
      std::filesystem::current_path(gone);
      std::filesystem::remove(gone);
    }
    FakeBuild fake;
    fake.release = true;
    answer_ = true;
    TForm1 form(fake.Function());
    Start(form);
    QCOMPARE(questions_.size(), std::size_t{1});
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(messages_[0])
                 .startsWith(QString::fromUtf8("Не удалось рассчитать базу данных: нельзя записать в ")),
             messages_[0].c_str());
    QCOMPARE(fake.calls.load(), 0);
    QVERIFY(!form.BuildRunning());
    Click(form, SquareCentre(1));
    QCOMPARE(form.Model().Position()[1], Piece);
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::WindowFaultTest>(argc, argv); }

#include "window_fault_test.moc"
