// Letters typed into a field become capitals, as the laboratory stores names and identifiers.
#pragma once

#include <QValidator>

namespace tv::ui {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace tv::ui
