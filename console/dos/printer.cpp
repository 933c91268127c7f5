#include "console/dos/printer.h"

#include <span>
#include <variant>

#include "print_path/printer_connection.h"
#include "print_path/printer_setting.h"

namespace dos {

struct PrinterSetup {
  std::variant<print_path::PrinterTarget, print_path::SettingError> target;
  // Kept for the job that follows, so that the printer sees no empty job.
  std::unique_ptr<print_path::PrinterConnection> kept_connection;
};

// Here, where a PrinterSetup is whole.
DosState::DosState() = default;
DosState::~DosState() = default;

namespace {

class PathPrinter final : public PrinterDevice {
 public:
  explicit PathPrinter(std::unique_ptr<print_path::PrinterConnection> connection)
      : connection_(std::move(connection)) {}
  bool send(std::string_view bytes) override {
    return connection_->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  bool finish() override { return connection_->finish(); }

 private:
  std::unique_ptr<print_path::PrinterConnection> connection_;
};

class CapturePrinter final : public PrinterDevice {
 public:
  explicit CapturePrinter(PrinterCapture& capture) : capture_(capture) {}
  bool send(std::string_view bytes) override {
    capture_.receive(bytes);
    return true;
  }
  bool finish() override { return true; }

 private:
  PrinterCapture& capture_;
};

const print_path::PrinterTarget* target_of(const DosState& state) {
  if (const auto* error = std::get_if<print_path::SettingError>(&state.printer->target)) {
    print_path::note_printer_message(error->line);
    return nullptr;
  }
  return &std::get<print_path::PrinterTarget>(state.printer->target);
}

std::unique_ptr<print_path::PrinterConnection> open_connection(DosState& state) {
  if (state.printer->kept_connection) {
    return std::move(state.printer->kept_connection);
  }
  const print_path::PrinterTarget* target = target_of(state);
  if (target == nullptr) {
    return nullptr;
  }
  auto connection = std::make_unique<print_path::PrinterConnection>(*target, state.settings.printer_write_deadline);
  if (connection->failed()) {
    return nullptr;
  }
  return connection;
}

}  // namespace

void start_printer(DosState& state) {
  state.printer = std::make_unique<PrinterSetup>();
  state.printer->target = print_path::parse_printer_setting(state.settings.lpt1);
}

std::unique_ptr<PrinterDevice> connect_printer(DosState& state) {
  const std::string& setting = state.settings.lpt1;
  if (setting.empty()) {
    PrinterCapture* capture = state.printer_capture;
    if (capture == nullptr) {
      return nullptr;
    }
    return std::make_unique<CapturePrinter>(*capture);
  }
  auto connection = open_connection(state);
  if (!connection) {
    return nullptr;
  }
  return std::make_unique<PathPrinter>(std::move(connection));
}

bool printer_ready(DosState& state) {
  const std::string& setting = state.settings.lpt1;
  if (setting.empty()) {
    return state.printer_capture != nullptr;
  }
  const print_path::PrinterTarget* target = target_of(state);
  if (target == nullptr) {
    return false;
  }
  if (target->kind == print_path::PrinterKind::network) {
    state.printer->kept_connection = open_connection(state);
    return state.printer->kept_connection != nullptr;
  }
  const std::string problem = print_path::printer_target_problem(*target, state.settings.printer_write_deadline);
  if (!problem.empty()) {
    print_path::note_printer_message("printer " + setting + ": " + problem);
  }
  return problem.empty();
}

std::vector<std::string> take_printer_messages() { return print_path::take_printer_messages(); }

}  // namespace dos
