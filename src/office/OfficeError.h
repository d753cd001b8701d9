#pragma once
// The one error the layout bridge raises: a sentence for the user that says what could
// not be done and why.

#include <QString>

#include <stdexcept>

namespace praxel::office {

class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString Message() const { return message_; }

private:
    QString message_;
};

}  // namespace praxel::office
