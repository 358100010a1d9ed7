#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class QObject;

/// Asks the compositor for permission, in the form of a token, for a program about to be started
/// to come to the front.
class ActivationTokenSource {
public:
    using Done = std::function<void(const QByteArray &token)>;

    virtual ~ActivationTokenSource() = default;

    /// Asks for a token for the start the user has just asked for. done receives the token, or an
    /// empty one when the compositor gives none; it may be called at once, later, or never.
    virtual void request(Done done) = 0;
};

/// The token source of the window system the application runs on, or none where it has none.
std::unique_ptr<ActivationTokenSource> createActivationTokenSource();

/// How long a start waits for its token before it goes ahead without one.
constexpr int ActivationTokenWaitMs = 300;

/// Requests a token from source and calls done exactly once: with the token, or with an empty one
/// when none came within waitMs. done is never called after context is gone.
void awaitActivationToken(ActivationTokenSource &source, QObject *context, int waitMs,
                          ActivationTokenSource::Done done);
