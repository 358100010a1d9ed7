/*
 * Races a token request against a timer and passes on whichever answers first. Both hold the same
 * shared state, so the later answer finds it finished and does nothing.
 */
#include "activationtoken.h"

#include <QPointer>
#include <QTimer>

void awaitActivationToken(ActivationTokenSource &source, QObject *context, int waitMs,
                          ActivationTokenSource::Done done)
{
    struct Pending {
        QPointer<QObject> context;
        ActivationTokenSource::Done done;
        bool finished = false;
    };
    auto pending = std::make_shared<Pending>(Pending{context, std::move(done)});
    const auto finish = [pending](const QByteArray &token) {
        if (pending->finished || !pending->context)
            return;
        pending->finished = true;
        // Released here, so that what it holds does not wait for the timer to go.
        const ActivationTokenSource::Done done = std::move(pending->done);
        done(token);
    };
    // Started before the request, which may answer at once; the timer then still fires, to no
    // effect.
    QTimer::singleShot(waitMs, context, [finish] { finish({}); });
    source.request(finish);
}
