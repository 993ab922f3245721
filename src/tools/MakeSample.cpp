// qv-make-sample OUT.fits [width height seed]: writes a synthetic 16-bit star field as FITS.
#include "core/StarField.h"

#include <charconv>
#include <iostream>
#include <string>

namespace {

class TStderrSink final : public qv::IMessageSink {
public:
    // The text goes to standard error and the answer is OK at once, so nobody is asked.
    int Show(const qv::TMessage& message) override {
        std::cerr << message.Text << '\n';
        return qv::mbOK;
    }
};

// A whole number from an argument, at least "least"; false when it is anything else.
template <typename T> bool ParseNumber(const char* text, T least, T& value) {
    const std::string s(text);
    // from_chars stops at the first character it cannot use, so the end must be reached as well:
    // "12x" is refused, as are empty text and a number too large for T. A number below least
    // returns false but has already been written to value.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size() && value >= least;
}

int Usage() {
    std::cerr << "usage: qv-make-sample OUT.fits [width height seed]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The program's own name counts, so 2 means the file alone and 5 means the file with all three
    // numbers.
    if (argc != 2 && argc != 5) return Usage();
    qv::TStarFieldParams params;
    if (argc == 5 &&
        !(ParseNumber(argv[2], 1, params.Width) && ParseNumber(argv[3], 1, params.Height) &&
          ParseNumber(argv[4], 0u, params.Seed)))
        return Usage();
    const qv::TStarField field = qv::MakeStarField(params);
    // An empty field is the sign of failure, tested before anything is written.
    if (field.Pixels.empty()) {
        std::cerr << "qv-make-sample: the size " << params.Width << " x " << params.Height
                  << " is too large\n";
        return 1;
    }
    TStderrSink sink;
    if (qv::WriteStarFieldFITS(sink, argv[1], field) != 0) return 1;
    std::cout << argv[1] << ": " << field.Width << " x " << field.Height << ", "
              << field.Stars.size() << " stars\n";
    return 0;
}
