#include "console/printer.h"

#include <span>
#include <variant>

#include "print_path/printer_connection.h"
#include "print_path/printer_setting.h"

namespace dos {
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

// The setting as parsed at start; a bad one is said again at each use.
const print_path::PrinterTarget* target_of(const PlatformState& state) {
  if (const auto* error = std::get_if<print_path::SettingError>(&state.printer_target)) {
    print_path::note_printer_message(error->line);
    return nullptr;
  }
  return &std::get<print_path::PrinterTarget>(state.printer_target);
}

std::unique_ptr<print_path::PrinterConnection> open_connection(PlatformState& state) {
  if (state.kept_printer_connection) {
    return std::move(state.kept_printer_connection);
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

void start_printer(PlatformState& state) {
  state.printer_target = print_path::parse_printer_setting(state.settings.lpt1);
}

std::unique_ptr<PrinterDevice> connect_printer(PlatformState& state) {
  const std::string& setting = state.settings.lpt1;
  if (setting.empty()) {
    PrinterCapture* capture = state.backend->captured_printer();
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

bool printer_ready(PlatformState& state) {
  const std::string& setting = state.settings.lpt1;
  if (setting.empty()) {
    return state.backend->captured_printer() != nullptr;
  }
  const print_path::PrinterTarget* target = target_of(state);
  if (target == nullptr) {
    return false;
  }
  if (target->kind == print_path::PrinterKind::network) {
    state.kept_printer_connection = open_connection(state);
    return state.kept_printer_connection != nullptr;
  }
  const std::string problem = print_path::printer_target_problem(*target, state.settings.printer_write_deadline);
  if (!problem.empty()) {
    print_path::note_printer_message("printer " + setting + ": " + problem);
  }
  return problem.empty();
}

std::vector<std::string> take_printer_messages() { return print_path::take_printer_messages(); }

}  // namespace dos
