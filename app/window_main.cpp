#include <QApplication>

#include "window/main_form.h"
#include "window/platform.h"

int main(int argc, char** argv) {
  zv::ui::PrepareBeforeApplication();
  QApplication app(argc, argv);
  zv::ui::ConfigureApplication(app);
  zv::TForm1 Form1;
  Form1.show();
  return app.exec();
}
