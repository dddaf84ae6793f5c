// One TCP connection of the server before it is a room's, plain or TLS: the HTTP phase, which
// serves the web folder's files or upgrades a request for /room to a room's WebSocket.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "files/safe_file.h"
#include "server/connections.h"
#include "server/web_files.h"
#include "server/ws_session.h"

namespace server {

inline constexpr std::size_t max_request_header = 8192;
inline constexpr std::size_t max_web_file = 64u << 20;

template <class Stream> class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;

  public:
    HttpSession(Shared& shared, Stream&& stream, std::shared_ptr<Slot> slot, std::string refusal)
        : shared_(shared), stream_(std::move(stream)), slot_(std::move(slot)),
          refusal_(std::move(refusal)) {}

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
        std::string_view target(req.target().data(), req.target().size());
        if (const auto q = target.find('?'); q != std::string_view::npos)
            target = target.substr(0, q);
        if (websocket::is_upgrade(req) && target == "/room") {
            beast::get_lowest_layer(stream_).expires_never();
            std::make_shared<WsSession<Stream>>(shared_, std::move(stream_), slot_, refusal_)
                ->start(std::move(req));
            return;
        }
        respond(req);
    }

    void respond(const http::request<http::string_body>& req) {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(req.version());
        res->keep_alive(req.keep_alive());
        res->set(http::field::server, "brakvik-server");
        const bool head = req.method() == http::verb::head;
        auto plain = [&](http::status status, const std::string& text) {
            res->result(status);
            res->set(http::field::content_type, "text/plain; charset=utf-8");
            res->body() = text + "\n";
        };
        if (!refusal_.empty()) {
            plain(http::status::service_unavailable, refusal_);
        } else if (req.method() != http::verb::get && !head) {
            plain(http::status::method_not_allowed, "only GET and HEAD");
            res->set(http::field::allow, "GET, HEAD");
        } else if (shared_.web_root.empty()) {
            plain(http::status::not_found, "not found");
        } else {
            const std::string_view target(req.target().data(), req.target().size());
            const WebFile f = find_web_file(shared_.web_root, target);
            files::ReadResult read;
            if (f.status == 200) read = files::read_file(f.path, max_web_file, files::Accept::regular);
            if (f.status == 400) {
                plain(http::status::bad_request, "bad request");
            } else if (f.status != 200 || read.status != files::ReadStatus::ok) {
                plain(http::status::not_found, "not found");
            } else {
                res->result(http::status::ok);
                res->set(http::field::content_type, f.content_type);
                res->body().assign(read.bytes.begin(), read.bytes.end());
            }
        }
        res->prepare_payload();
        if (head) {
            const auto size = res->body().size();
            res->body().clear();
            res->content_length(size);
        }
        if (++requests_ >= 100) res->keep_alive(false);
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        http::async_write(stream_, *res,
                          [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              if (!res->keep_alive()) return self->shutdown();
                              self->do_read();
                          });
    }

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
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Slot> slot_;
    std::string refusal_;
    unsigned requests_ = 0;
};

} // namespace server
