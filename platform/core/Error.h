#pragma once

#include <QString>
#include <stdexcept>

namespace korva::platform {

// Every failure of the platform and the module is an Error: the text the user
// reads, and the technical text (the database's full message, SQLSTATE) that the
// error form keeps for support.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, QString technical = {}, QString sqlState = {});

    const QString& message() const { return message_; }
    const QString& technical() const { return technical_.isEmpty() ? message_ : technical_; }
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    QString technical_;
    QString sqlState_;
};

// A failure reported by the database server.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// The silent exception: it ends the current operation without a message.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void raise(const QString& message);

} // namespace korva::platform
