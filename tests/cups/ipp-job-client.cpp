// The print dialog's side of IPP for the scheduler tests, through the CUPS
// API: submits a document as a dialog that asks for a PIN does (the PIN as the
// operation attribute "job-password", an octet string), and reads back a job's
// or a printer's attributes as the scheduler returns them to anyone who asks.
//
//   ipp-job-client print QUEUE FILE USER TITLE PIN-HEX|- ENCRYPTION|- [NAME=VALUE ...]
//       prints the job id; exit status 3 when the scheduler refuses the job
//   ipp-job-client job-attributes JOB-ID
//   ipp-job-client printer-attributes QUEUE
//       print one "name=value" line per attribute
//
// The scheduler is the one CUPS_SERVER names. The PIN is given in hexadecimal
// so that it may hold any byte, zero bytes included.

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

constexpr int kUsage = 2;
constexpr int kRefused = 3;

int Usage() {
  std::fputs(
      "usage: ipp-job-client print QUEUE FILE USER TITLE PIN-HEX|- ENCRYPTION|- "
      "[NAME=VALUE ...]\n"
      "       ipp-job-client job-attributes JOB-ID\n"
      "       ipp-job-client printer-attributes QUEUE\n",
      stderr);
  return kUsage;
}

// The bytes of a hexadecimal text; false when it is not pairs of digits.
bool FromHex(const char* text, std::string& bytes) {
  const std::size_t length = std::strlen(text);
  if (length % 2 != 0) {
    return false;
  }
  for (std::size_t i = 0; i < length; i += 2) {
    char pair[3] = {text[i], text[i + 1], '\0'};
    char* end = nullptr;
    const long value = std::strtol(pair, &end, 16);
    if (end != pair + 2) {
      return false;
    }
    bytes += static_cast<char>(value);
  }
  return true;
}

std::string PrinterURI(const char* queue) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue);
  return uri;
}

// Writes every attribute of the response, one "name=value" line each.
void PrintAttributes(ipp_t* response) {
  char value[65536];
  for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
       attribute = ippNextAttribute(response)) {
    const char* name = ippGetName(attribute);
    if (name == nullptr) {
      continue;
    }
    ippAttributeString(attribute, value, sizeof value);
    std::printf("%s=%s\n", name, value);
  }
}

// Print-Job with the document, the PIN and the job's options.
int PrintJob(int argc, char* argv[]) {
  if (argc < 8) {
    return Usage();
  }
  const char* queue = argv[2];
  const char* file = argv[3];

  // 1. Operation attributes, the PIN among them as a dialog sends it.
  IppPtr request(ippNewRequest(IPP_OP_PRINT_JOB));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterURI(queue).c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               argv[4]);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, argv[5]);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/postscript");
  if (std::strcmp(argv[6], "-") != 0) {
    std::string pin;
    if (!FromHex(argv[6], pin)) {
      return Usage();
    }
    ippAddOctetString(request.get(), IPP_TAG_OPERATION, "job-password", pin.data(),
                      static_cast<int>(pin.size()));
  }
  if (std::strcmp(argv[7], "-") != 0) {
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "job-password-encryption",
                 nullptr, argv[7]);
  }

  // 2. The job's options, as job template attributes.
  cups_option_t* options = nullptr;
  int count = 0;
  for (int i = 8; i < argc; ++i) {
    count = cupsParseOptions(argv[i], count, &options);
  }
  cupsEncodeOptions2(request.get(), count, options, IPP_TAG_JOB);
  cupsFreeOptions(count, options);

  // 3. The request with the document.
  const std::string resource = std::string("/printers/") + queue;
  IppPtr response(cupsDoFileRequest(CUPS_HTTP_DEFAULT, request.release(), resource.c_str(), file));
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    std::printf("refused: %s\n", cupsLastErrorString());
    return kRefused;
  }
  std::printf("%d\n",
              ippGetInteger(ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER), 0));
  return 0;
}

// Get-Job-Attributes or Get-Printer-Attributes asking for all attributes.
int GetAttributes(ipp_op_t operation, const char* uriName, const std::string& uri) {
  IppPtr request(ippNewRequest(operation));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "all");
  IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request.release(), "/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    std::fprintf(stderr, "ipp-job-client: %s\n", cupsLastErrorString());
    return 1;
  }
  PrintAttributes(response.get());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    return Usage();
  }
  const std::string command = argv[1];
  if (command == "print") {
    return PrintJob(argc, argv);
  }
  if (command == "job-attributes" && argc == 3) {
    return GetAttributes(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri",
                         std::string("ipp://localhost/jobs/") + argv[2]);
  }
  if (command == "printer-attributes" && argc == 3) {
    return GetAttributes(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", PrinterURI(argv[2]));
  }
  return Usage();
}
