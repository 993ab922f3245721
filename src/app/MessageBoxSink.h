#pragma once
// Shows the core's messages as modal message boxes over a parent window.
#include "core/errors.h"

class QWidget;

namespace qv {

class TMessageBoxSink final : public IMessageSink {
public:
    explicit TMessageBoxSink(QWidget* parent = nullptr) : FParent(parent) {}
    void SetParent(QWidget* parent) { FParent = parent; }
    int Show(const TMessage& message) override;

private:
    QWidget* FParent;
};

} // namespace qv
