#pragma once

#include <QValidator>

/// Keeps a one-line entry box free of line breaks: text pasted from a terminal or an editor often
/// brings some. Each CR, LF or CR LF becomes one blank, and those at the end are dropped.
class OneLineValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override;
};
