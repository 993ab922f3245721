#pragma once
// A message sink that passes every message on to another, except while it is told to keep quiet:
// Next and Previous pass over files they cannot read without a box for each.
#include "core/errors.h"

namespace qv {

class TQuietSink final : public IMessageSink {
public:
    IMessageSink* Target = nullptr;
    bool Quiet = false;
    int Show(const TMessage& message) override {
        return Quiet || !Target ? mbOK : Target->Show(message);
    }
};

} // namespace qv
