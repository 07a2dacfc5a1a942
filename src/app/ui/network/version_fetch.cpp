// The version request, spoken by hand over a QTcpSocket rather than through
// QNetworkAccessManager: the service is asked with an HTTP/1.0 request line, which the access
// manager cannot send, and the socket's waitFor... calls block without running a nested event
// loop, so no timer, click or repaint can re-enter the program while the user-interface thread
// waits, exactly as a blocking client would behave. Everything the request may cost, the name
// lookup included, comes out of one time limit.
//
// This file is a module of its own (app/ui/version_fetch.h): Quillon loads it, and Qt Network with
// it, only when the check first runs.
#include "app/ui/version_fetch.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zr9::ui {

namespace {

constexpr quint16 Http_Port = 80;
// The service answers with a dozen bytes; anything much longer is not its answer.
constexpr qsizetype Largest_Answer = 64 * 1024;

int Remaining_Ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// The system's name lookup cannot be bounded or cancelled, so it runs on a thread of its own
// that is simply left behind when the time is up; it holds nothing of ours but its result.
QList<QHostAddress> Look_Up(const QString& host, const QDeadlineTimer& deadline) {
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};

    struct Lookup {
        std::mutex lock;
        std::condition_variable done_signal;
        bool done = false;
        QList<QHostAddress> addresses;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        const QList<QHostAddress> addresses = QHostInfo::fromName(host).addresses();
        const std::lock_guard guard(lookup->lock);
        lookup->addresses = addresses;
        lookup->done = true;
        lookup->done_signal.notify_all();
    }).detach();

    std::unique_lock guard(lookup->lock);
    if (!lookup->done_signal.wait_for(guard, std::chrono::milliseconds(Remaining_Ms(deadline)),
                                      [&] { return lookup->done; }))
        return {};
    return lookup->addresses;
}

bool Connect(QTcpSocket& socket, const QList<QHostAddress>& addresses, quint16 port,
             const QDeadlineTimer& deadline) {
    for (const QHostAddress& address : addresses) {
        if (deadline.hasExpired())
            return false;
        socket.connectToHost(address, port);
        if (socket.waitForConnected(Remaining_Ms(deadline)))
            return true;
        socket.abort();
    }
    return false;
}

// Reads until the server closes the connection, as HTTP/1.0 ends an answer.
std::optional<QByteArray> Read_To_End(QTcpSocket& socket, const QDeadlineTimer& deadline) {
    QByteArray answer;
    for (;;) {
        answer += socket.readAll();
        if (answer.size() > Largest_Answer)
            return std::nullopt;
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
        if (deadline.hasExpired())
            return std::nullopt;
        if (!socket.waitForReadyRead(Remaining_Ms(deadline))) {
            if (socket.error() != QAbstractSocket::RemoteHostClosedError)
                return std::nullopt;
            answer += socket.readAll();
            break;
        }
    }
    return answer;
}

// The body of a "200" answer; nothing for any other status or for what is not HTTP at all.
std::optional<QByteArray> Body_Of_Success(const QByteArray& answer) {
    qsizetype header_end = answer.indexOf("\r\n\r\n");
    qsizetype separator_length = 4;
    if (header_end < 0) {
        header_end = answer.indexOf("\n\n");
        separator_length = 2;
    }
    if (header_end < 0)
        return std::nullopt;
    const QList<QByteArray> header_lines = answer.left(header_end).split('\n');
    const QList<QByteArray> status = header_lines.first().trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "200")
        return std::nullopt;

    QByteArray body = answer.mid(header_end + separator_length);
    for (const QByteArray& line : header_lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool is_number = false;
        const qlonglong length = line.mid(colon + 1).trimmed().toLongLong(&is_number);
        // A connection that broke off early delivers less than announced.
        if (!is_number || length < 0 || length > body.size())
            return std::nullopt;
        body.truncate(static_cast<qsizetype>(length));
    }
    return body;
}

std::optional<QByteArray> Fetch(const char* address, const char* user_agent,
                                long long time_limit_ms) {
    const QUrl url(QString::fromUtf8(address));
    if (!url.isValid() || url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::nullopt;

    const QDeadlineTimer deadline(std::max<qint64>(0, time_limit_ms));
    const QList<QHostAddress> addresses = Look_Up(url.host(), deadline);
    QTcpSocket socket;
    if (!Connect(socket, addresses, static_cast<quint16>(url.port(Http_Port)), deadline))
        return std::nullopt;

    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray request =
        "GET " + target + " HTTP/1.0\r\n" +
        "Host: " + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toUtf8() + "\r\n" +
        "User-Agent: " + QByteArray(user_agent) + "\r\n" + "Accept: text/html, */*\r\n\r\n";
    socket.write(request);
    if (!socket.waitForBytesWritten(Remaining_Ms(deadline)))
        return std::nullopt;

    const std::optional<QByteArray> answer = Read_To_End(socket, deadline);
    if (!answer)
        return std::nullopt;
    return Body_Of_Success(*answer);
}

} // namespace

} // namespace zr9::ui

extern "C" Q_DECL_EXPORT int zr9_fetch_version_answer(const char* address, const char* user_agent,
                                                      long long time_limit_ms, char* body,
                                                      int body_capacity) {
    const std::optional<QByteArray> fetched = zr9::ui::Fetch(address, user_agent, time_limit_ms);
    if (!fetched || fetched->size() > body_capacity)
        return -1;
    std::memcpy(body, fetched->constData(), static_cast<size_t>(fetched->size()));
    return static_cast<int>(fetched->size());
}
