// One TCP connection of the server before it is a room's, plain or TLS: the HTTP phase, which
// serves the web folder's files (streamed, each piece within the write timeout) or upgrades a
// request for /room from an allowed page to a room's WebSocket.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "server/connections.h"
#include "server/web_files.h"
#include "server/ws_session.h"

namespace server {

// Used in do_read() for the header and for the body alike. A request beyond either limit ends the
// read with an error, and on_read() then drops the connection without an answer.
inline constexpr std::size_t max_request_header = 8192;

// The stream has one operation under way at a time: handshake, read, write, then the next read.
// Each handler holds the session through shared_from_this(), so the object must be made as a
// shared_ptr, and it goes when a handler returns without starting another operation. TLS and plain
// connections differ just in the handshake and in shutdown().
template <class Stream> class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;

  public:
    // A refusal that is not empty does not close the connection here: respond() answers requests
    // with it as a 503, and an upgrade hands it on to the WsSession. deadline_ takes its executor
    // from stream_, so stream_ must stay declared before it.
    HttpSession(Shared& shared, Stream&& stream, std::shared_ptr<Slot> slot, std::string refusal)
        : shared_(shared), stream_(std::move(stream)),
          deadline_(stream_.get_executor(), write_timeout(*shared.options)),
          slot_(std::move(slot)), refusal_(std::move(refusal)) {}

    // Separate from the constructor because shared_from_this() needs an owner to exist already. A
    // TLS handshake has the first http_timeout to itself; do_read() starts the clock again for the
    // request.
    void run() {
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        if constexpr (tls)
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    beast::bind_front_handler(&HttpSession::on_handshake,
                                                              this->shared_from_this()));
        else
            do_read();
    }

  private:
    void on_handshake(beast::error_code ec) {
        if (!ec) do_read();
    }

    void do_read() {
        // A Beast parser takes one message, so every request gets a new one. buffer_ is kept, as
        // it may already hold the start of the next request. The timeout set below also limits how
        // long a kept connection may rest between requests.
        parser_.emplace();
        parser_->header_limit(max_request_header);
        parser_->body_limit(max_request_header);
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::on_read, this->shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream) return shutdown();
        if (ec) return; // a timeout, a header too large, a broken request: dropped
        http::request<http::string_body> req = parser_->release();
        // A view into req, cut at the query for the comparison below, so "/room?x=1" counts as
        // "/room". respond() reads the target from the request again, with its query.
        std::string_view target(req.target().data(), req.target().size());
        if (const auto q = target.find('?'); q != std::string_view::npos)
            target = target.substr(0, q);
        if (websocket::is_upgrade(req) && target == "/room") {
            if (!origin_allowed(req)) return respond(req, http::status::forbidden);
            // The read's timeout would otherwise still be running on the stream when the WebSocket
            // takes it over. After the move nothing here may use stream_; returning without
            // another read lets this session end.
            beast::get_lowest_layer(stream_).expires_never();
            std::make_shared<WsSession<Stream>>(shared_, std::move(stream_), slot_, refusal_)
                ->start(std::move(req));
            return;
        }
        respond(req);
    }

    // A browser's page of another site may not use the visitor's browser here.
    bool origin_allowed(const http::request<http::string_body>& req) {
        std::optional<std::string_view> origin;
        if (const auto it = req.find(http::field::origin); it != req.end()) {
            // Two Origin headers leave it open which one counts, so such a request is refused. A
            // request with none goes on with an empty optional, for server::origin_allowed() to
            // judge.
            if (req.count(http::field::origin) > 1) return false;
            origin = std::string_view(it->value().data(), it->value().size());
        }
        const auto host = req[http::field::host];
        if (server::origin_allowed(origin, {host.data(), host.size()}, tls,
                                   shared_.allowed_origins))
            return true;
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        // Both texts come from the client. Cutting them to 100 bytes and replacing whatever is not
        // printable ASCII keeps a header from flooding the log or forging a line in it: a tab, for
        // one, is shown as "?".
        auto shown = [](std::string_view text) {
            std::string out(text.substr(0, 100));
            for (char& c : out)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                    c = '?';
            return out;
        };
        // The origin is tested first, so a request without one takes no token and writes no line.
        if (origin && shared_.origin_lines.take(now))
            shared_.log("refused a room's WebSocket from a page of " + shown(*origin) +
                        " (sent to " + shown({host.data(), host.size()}) + ") from " +
                        slot_->address() + "; --allow-origin lets a page in");
        return false;
    }

    // The first case that fits decides: a refusal from the caller, the connection's own refusal,
    // the method, and then the file. The response is in a shared_ptr because async_write keeps a
    // reference to it, and the handler must hold it until the write is done.
    void respond(const http::request<http::string_body>& req,
                 std::optional<http::status> refused = std::nullopt) {
        const bool head = req.method() == http::verb::head;
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(req.version());
        res->keep_alive(req.keep_alive());
        res->set(http::field::server, "brakvik-server");
        auto plain = [&](http::status status, const std::string& text) {
            res->result(status);
            res->set(http::field::content_type, "text/plain; charset=utf-8");
            res->body() = text + "\n";
        };
        if (refused == http::status::forbidden) {
            plain(http::status::forbidden, "a page of another site may not use this room server");
        } else if (refused) {
            plain(*refused, "not found");
        } else if (!refusal_.empty()) {
            plain(http::status::service_unavailable, refusal_);
        } else if (req.method() != http::verb::get && !head) {
            plain(http::status::method_not_allowed, "only GET and HEAD");
            res->set(http::field::allow, "GET, HEAD");
        } else if (!shared_.web) {
            plain(http::status::not_found, "not found");
        } else {
            const std::string_view target(req.target().data(), req.target().size());
            const WebFile f = find_web_file(*shared_.web, target);
            if (f.status == 400) {
                plain(http::status::bad_request, "bad request");
            } else if (f.status != 200) {
                // Tested before the file is opened, so a busy server opens no descriptor for an
                // answer it will not send.
                plain(http::status::not_found, "not found");
            } else if (shared_.web_responses >= shared_.options->max_web_responses) {
                plain(http::status::service_unavailable, "busy; try again in a moment");
                res->set(http::field::retry_after, "1");
            } else if (const int fd = open_web_file(f); fd < 0) {
                plain(http::status::not_found, "not found");
            } else {
                return send_file(req, f, fd, head);
            }
        }
        res->prepare_payload();
        // A HEAD answer carries the length its GET would have, without the body. For "not found"
        // and its newline that is 10: the size is read first, the body cleared, and the length set
        // again by hand.
        if (head) {
            const auto size = res->body().size();
            res->body().clear();
            res->content_length(size);
        }
        // Shared with send_file(), so pages and files count together: the 100th answer on a
        // connection is its last.
        if (++requests_ >= 100) res->keep_alive(false);
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        http::async_write(stream_, *res,
                          [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              self->sent(res->keep_alive());
                          });
    }

    // A file, a piece at a time from the disk as the peer takes it: only a piece is held in
    // memory, however large the file and however many are sent at once.
    void send_file(const http::request<http::string_body>& req, const WebFile& f, int fd,
                   bool head) {
        // body_file owns the descriptor from here on, so the early return below closes it too. The
        // turn and the request count come after that return, because respond() does its own
        // counting.
        beast::file body_file;
        body_file.native_handle(fd);
        file_.emplace();
        beast::error_code ec;
        file_->body().reset(std::move(body_file), ec);
        if (ec) {
            file_.reset();
            return respond(req, http::status::not_found);
        }
        turn_.emplace(shared_);
        file_->version(req.version());
        file_->keep_alive(req.keep_alive());
        file_->result(http::status::ok);
        file_->set(http::field::server, "brakvik-server");
        file_->set(http::field::content_type, f.content_type);
        file_->prepare_payload();
        if (++requests_ >= 100) file_->keep_alive(false);
        // The serializer refers to *file_, so the response must be complete before it and must
        // outlive it. That is why file_written() resets serializer_ first, and why it is declared
        // after file_.
        serializer_.emplace(*file_);
        if (head) {
            beast::get_lowest_layer(stream_).expires_after(http_timeout);
            http::async_write_header(stream_, *serializer_,
                                     beast::bind_front_handler(&HttpSession::file_written,
                                                               this->shared_from_this(), true));
        } else {
            write_file();
        }
    }

    // Each piece within the write timeout, on a deadline of the session's own: the stream's
    // would close the socket gently, leaving the kernel to offer a peer that does not read
    // what it holds.
    void write_file() {
        beast::get_lowest_layer(stream_).expires_never();
        // Set before deadline_.watch(), which arms nothing while busy_since() is empty.
        piece_since_ = std::chrono::steady_clock::now();
        http::async_write_some(stream_, *serializer_,
                               beast::bind_front_handler(&HttpSession::file_written,
                                                         this->shared_from_this(), false));
        deadline_.watch(*this);
    }

    friend class WriteDeadline;
    auto busy_since() const { return piece_since_; }
    void write_expired() {
        shared_.log("limit: write timeout: " + slot_->address() + " read nothing of a file for " +
                    std::to_string(static_cast<long>(shared_.options->write_timeout_s)) + " s");
        // The close ends the pending write with an error, and file_written() then gives back the
        // file and the turn.
        close_hard(beast::get_lowest_layer(stream_).socket());
    }

    // `head` is needed because a serializer that wrote just its header is not done, and would
    // otherwise go on to the body. keep_alive is copied before file_ goes, and the turn is given
    // back before the next request is read.
    void file_written(bool head, beast::error_code ec, std::size_t) {
        piece_since_.reset();
        if (!ec && !head && !serializer_->is_done()) return write_file();
        const bool keep_alive = file_->keep_alive();
        serializer_.reset();
        file_.reset();
        turn_.reset();
        if (!ec) sent(keep_alive);
    }

    void sent(bool keep_alive) {
        if (!keep_alive) return shutdown();
        do_read();
    }

    // Over TLS the peer has 2 s for its part of the shutdown. A plain socket closes its sending
    // side, and the rest closes when the session goes, since no operation holds it any longer.
    void shutdown() {
        if constexpr (tls) {
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    Shared& shared_;
    Stream stream_;
    WriteDeadline deadline_;
    std::optional<std::chrono::steady_clock::time_point> piece_since_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Slot> slot_;
    std::string refusal_;
    unsigned requests_ = 0;
    std::optional<http::response<http::file_body>> file_;
    std::optional<http::response_serializer<http::file_body>> serializer_;
    std::optional<WebTurn> turn_;
};

} // namespace server
