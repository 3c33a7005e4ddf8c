// SPDX-License-Identifier: MIT
#include "platform/URLSessionWebSocketTask.hpp"

#include <fmt/format.h>

#include <future>
#include <mutex>
#include <thread>

#include "platform/Log.hpp"
#include "support/Environment.hpp"
#include "support/WebSocketTestServer.hpp"

namespace vek {
namespace {

using namespace std::chrono_literals;
using test::EnvironmentVariable;
using test::TestAuthority;
using test::WebSocketFrame;
using test::WebSocketPeer;
using test::WebSocketScript;
using test::WebSocketTestServer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Code = WebSocketError::Code;

constexpr auto patience = 20s;
constexpr auto* secret = "Token 0123456789";

TestAuthority const& authority() {
  static auto const* const instance = new TestAuthority;
  return *instance;
}

/// A server behind TLS or in the clear.
WebSocketTestServer::Options wire(bool isSecure) {
  return {.identity = isSecure ? std::optional(authority().localhost()) : std::nullopt};
}

/// What a completion has said: nothing for success, or the error.
struct Outcome {
  std::optional<Code> code;
  std::string text;
};

Outcome outcomeOf(std::exception_ptr const& error) {
  try {
    if (error) std::rethrow_exception(error);
    return {};
  } catch (WebSocketError const& failure) {
    return {failure.code(), failure.what()};
  }
}

/// A socket whose completions a test waits for. A completion that is called twice, or dropped
/// without a call, breaks its promise.
class Client : public URLSessionWebSocketDelegate, public std::enable_shared_from_this<Client> {
 public:
  static std::shared_ptr<Client> make(std::string const& url,
                                      URLSession::Configuration configuration = {},
                                      std::chrono::milliseconds timeout = patience) {
    if (configuration.trustedAuthority.empty()) {
      configuration.trustedAuthority = authority().authority();
    }
    auto client = std::make_shared<Client>();
    client->task_ =
        URLSession::make(configuration, client)
            ->webSocketTask(
                {.url = url, .headers = {{"Authorization", secret}}, .timeout = timeout});
    return client;
  }

  void webSocketTaskDidOpen(URLSessionWebSocketTask&,
                            std::optional<std::string> protocol) override {
    open_.set_value(protocol.value_or("<none>"));
  }

  std::shared_ptr<Client> resume() {
    task_->resume();
    return shared_from_this();
  }
  std::future<Outcome> send(std::string bytes,
                            WebSocketMessage::Kind kind = WebSocketMessage::Kind::binary) {
    std::promise<Outcome> done;
    auto outcome = done.get_future();
    task_->send({kind, std::move(bytes)},
                [done = std::move(done), token = token_](std::exception_ptr error) mutable {
                  done.set_value(outcomeOf(error));
                });
    return outcome;
  }
  std::future<Result<WebSocketMessage>> receive() {
    std::promise<Result<WebSocketMessage>> done;
    auto message = done.get_future();
    task_->receive([done = std::move(done), token = token_](auto result) mutable {
      done.set_value(std::move(result));
    });
    return message;
  }
  void cancel() { task_->cancel(URLSessionWebSocketTask::CloseCode::goingAway, std::nullopt); }
  void letGo() { task_.reset(); }

  /// Waits until it is open.
  std::string protocol() {
    auto protocol = open_.get_future();
    if (protocol.wait_for(patience) != std::future_status::ready) return "not open";
    return protocol.get();
  }

  /// Whether no completion is left that could still be called.
  [[nodiscard]] bool isDone() const {
    auto const end = std::chrono::steady_clock::now() + patience;
    while (token_.use_count() > 1 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(1ms);
    }
    return token_.use_count() == 1;
  }

 private:
  std::shared_ptr<URLSessionWebSocketTask> task_;
  std::promise<std::string> open_;
  std::shared_ptr<int> token_ = std::make_shared<int>();
};

Outcome outcomeOf(std::future<Outcome> future) {
  if (future.wait_for(patience) != std::future_status::ready) return {{}, "nothing came"};
  return future.get();
}

Outcome outcomeOf(std::future<Result<WebSocketMessage>> future) {
  if (future.wait_for(patience) != std::future_status::ready) return {{}, "nothing came"};
  auto const result = future.get();
  return result ? Outcome{{}, result.value().bytes} : outcomeOf(result.error());
}

/// The messages until the first error, which is the last element of the pair.
std::pair<std::vector<std::string>, Outcome> readAll(Client& client) {
  std::vector<std::string> messages;
  while (true) {
    auto outcome = outcomeOf(client.receive());
    if (outcome.code || outcome.text == "nothing came") return {messages, outcome};
    messages.push_back(std::move(outcome.text));
  }
}

std::string portOfNobody() {
  WebSocketTestServer const server({[](WebSocketPeer&) {}});
  return std::to_string(server.port());
}

TEST(URLSessionWebSocket, SendsInOrderBeforeAndAfterItIsOpen) {
  for (bool const isSecure : {true, false}) {
    WebSocketTestServer server({[](WebSocketPeer& peer) {
                                 peer.readRequest();
                                 peer.waitForRelease();
                                 peer.upgrade("Sec-WebSocket-Protocol: speech\r\n");
                                 peer.text("welcome");
                               }},
                               wire(isSecure));
    auto const client = Client::make(server.url() + "/v1/listen?a=b&c=d");
    std::vector<std::future<Outcome>> sent;
    sent.push_back(client->send("0"));
    client->resume();
    for (int i = 1; i < 10; ++i) sent.push_back(client->send(std::to_string(i)));
    ASSERT_TRUE(server.waitUntil([](auto& all) { return !all.empty() && !all[0].line.empty(); }));
    server.release();
    EXPECT_EQ(client->protocol(), "speech");
    for (int i = 10; i < 20; ++i) sent.push_back(client->send(std::to_string(i)));
    sent.push_back(client->send(std::string(300'000, 'x'), WebSocketMessage::Kind::text));
    for (auto& one : sent) EXPECT_EQ(outcomeOf(std::move(one)).code, std::nullopt);
    EXPECT_EQ(outcomeOf(client->receive()).text, "welcome");

    ASSERT_TRUE(server.waitUntil([](auto& all) { return all[0].messageCount == 21; }));
    auto const connection = server.connections().at(0);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(connection.messages[i].bytes, std::to_string(i));
    EXPECT_FALSE(connection.messages[0].isText);
    EXPECT_TRUE(connection.messages[20].isText);
    EXPECT_EQ(connection.messages[20].bytes.size(), 300'000U);
    EXPECT_EQ(connection.line, "GET /v1/listen?a=b&c=d");
    EXPECT_EQ(connection.header("Authorization"), secret);
    EXPECT_EQ(connection.header("Host"), "localhost:" + std::to_string(server.port()));
  }
}

TEST(URLSessionWebSocket, SaysWhyItDidNotOpen) {
  struct Case {
    std::string name;
    Code code;
    std::string text;
    WebSocketScript script = {};
    bool isSecure = false;
    std::string url = {};
    std::chrono::milliseconds timeout = patience;
  };
  auto const answer = [](int status) {
    return [status](WebSocketPeer& peer) { peer.answer(status, "", "no"); };
  };
  WebSocketScript const finish = [](WebSocketPeer& peer) { peer.finish(); };
  WebSocketScript const reset = [](WebSocketPeer& peer) { peer.reset(); };
  WebSocketScript const hang = [](WebSocketPeer& peer) { peer.hang(); };
  auto const afterRequest = [](WebSocketScript then) -> WebSocketScript {
    return [then](WebSocketPeer& peer) {
      peer.readRequest();
      then(peer);
    };
  };
  auto const says = [](std::string bytes) -> WebSocketScript {
    return [bytes](WebSocketPeer& peer) {
      peer.readRequest();
      peer.bytes(bytes);
      peer.finish();
    };
  };
  using enum Code;
  std::vector<Case> cases{
      {"unknown host", cannotFindHost, "", {}, true, "wss://name.invalid"},
      {"refused", cannotConnect, "refused", {}, true, "wss://localhost:" + portOfNobody()},
      {"no WebSocket URL", other, "URL", {}, true, "https://localhost"},
      {"no URL", other, "URL", {}, true, "wss://localhost:port"},
      {"not TLS", cannotConnect, "",
       [](auto& peer) { peer.bytes("SSH-2.0-server\r\n"), peer.finish(); }, false, "wss://"},
      {"TLS never answered", timedOut, "", hang, true, "", 300ms},
  };
  for (bool const isSecure : {true, false}) {
    std::vector<Case> const both{
        {"401", badServerResponse, "401", answer(401), isSecure},
        {"403", badServerResponse, "403", answer(403), isSecure},
        {"500", badServerResponse, "500", answer(500), isSecure},
        {"200", badServerResponse, "200", answer(200), isSecure},
        {"302", badServerResponse, "302", answer(302), isSecure},
        {"no HTTP", badServerResponse, "", says("220 mail ready\r\n\r\n"), isSecure},
        {"not accepted", badServerResponse, "",
         says("HTTP/1.1 101 Switching\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n"),
         isSecure},
        {"half an answer", cannotConnect, "", says("HTTP/1.1 101 Swi"), isSecure},
        {"never answered", timedOut, "", afterRequest(hang), isSecure, "", 300ms},
        {"FIN at once", cannotConnect, "", finish, isSecure},
        {"RST at once", cannotConnect, "", reset, isSecure},
        {"FIN before the answer", cannotConnect, "", afterRequest(finish), isSecure},
        {"RST before the answer", cannotConnect, "", afterRequest(reset), isSecure},
    };
    cases.insert(cases.end(), both.begin(), both.end());
  }
  for (auto const& [name, code, text, script, isSecure, url, timeout] : cases) {
    SCOPED_TRACE(name + (isSecure ? " behind TLS" : ""));
    WebSocketTestServer const server({script}, wire(isSecure));
    std::string const here = "localhost:" + std::to_string(server.port());
    auto const client = Client::make(url.empty()            ? server.url()
                                     : url.ends_with("://") ? url + here
                                                            : url,
                                     {}, timeout)
                            ->resume();
    auto sent = client->send("lost");
    auto const read = outcomeOf(client->receive());
    EXPECT_EQ(read.code, code) << read.text;
    EXPECT_THAT(read.text, HasSubstr(text));
    EXPECT_THAT(read.text, testing::MatchesRegex("[A-Z].*\\."));
    EXPECT_THAT(read.text, Not(HasSubstr("0123456789")));
    EXPECT_EQ(outcomeOf(std::move(sent)).code, code);
    EXPECT_EQ(outcomeOf(client->send("late")).code, code);
    EXPECT_TRUE(client->isDone());
    // A connection that took too long may not even have been accepted.
    EXPECT_TRUE(code == timedOut ? server.waitForEnd() : server.waitForEnd(script ? 1 : 0));
  }
}

TEST(URLSessionWebSocket, TrustsTheAuthorityAndItsNamesAlone) {
  TestAuthority const foreign;
  for (auto const& [name, identity] : {
           std::pair("another name", authority().otherName()),
           std::pair("expired", authority().expired()),
           std::pair("a foreign authority", foreign.localhost()),
       }) {
    WebSocketTestServer const server({[](WebSocketPeer& peer) { peer.upgrade(); }},
                                     {.identity = identity});
    auto const outcome = outcomeOf(Client::make(server.url())->resume()->receive());
    EXPECT_EQ(outcome.code, Code::untrustedServer) << name << ": " << outcome.text;
    EXPECT_EQ(server.connections().at(0).line, "") << "nothing was said to it";
  }
  WebSocketTestServer const server({[](WebSocketPeer& peer) { peer.upgrade(); }}, wire(true));
  auto const byAddress = "wss://127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(outcomeOf(Client::make(byAddress)->resume()->receive()).code, Code::untrustedServer);

  EnvironmentVariable const system("SSL_CERT_FILE", authority().authority());
  EXPECT_EQ(Client::make(server.url(), {.trustedAuthority = "/nonexistent"})->resume()->protocol(),
            "<none>");
}

TEST(URLSessionWebSocket, GivesWhatCameAndThenSaysHowItEnded) {
  struct Case {
    std::string name;
    std::vector<std::string> messages;
    Code code;
    std::string text;
    WebSocketScript script;
  };
  std::string const mebibyte(1 << 20, 'm');
  auto const frame = [](WebSocketFrame const& one) -> WebSocketScript {
    return [one](WebSocketPeer& peer) { peer.frame(one); };
  };
  auto const part = [](WebSocketPeer& peer) {
    peer.bytes(WebSocketFrame{.payload = "half a message"}.bytes().substr(0, 5));
  };
  using enum Code;
  for (auto const& [name, messages, code, text, script] : std::vector<Case>{
           {"FIN", {"a"}, notConnected, "", [](auto& peer) { peer.text("a"), peer.finish(); }},
           {"RST", {}, notConnected, "", [](auto& peer) { peer.reset(); }},
           {"FIN in a message",
            {},
            notConnected,
            "",
            [&](auto& peer) { part(peer), peer.finish(); }},
           {"RST in a message",
            {},
            notConnected,
            "",
            [&](auto& peer) { part(peer), peer.reset(); }},
           {"closed with 1000", {}, notConnected, "1000", [](auto& peer) { peer.close(1000); }},
           {"closed with 1001", {}, notConnected, "1001", [](auto& peer) { peer.close(1001); }},
           {"closed with 1011",
            {"a"},
            notConnected,
            "1011 \"no engine\"",
            [](auto& peer) { peer.text("a"), peer.close(1011, "no\nengine"); }},
           {"closed without a code",
            {},
            notConnected,
            "",
            [](auto& peer) { peer.closeWithoutCode(); }},
           {"fragments and pings",
            {"one two", ""},
            notConnected,
            "",
            [](auto& peer) {
              peer.frame({.payload = "one ", .isFinal = false});
              peer.ping("are you there");
              peer.frame({.opcode = WebSocketFrame::continuation, .payload = "two"});
              peer.waitForPong(), peer.text(""), peer.finish();
            }},
           {"large",
            {mebibyte},
            notConnected,
            "",
            [&](auto& peer) { peer.text(mebibyte), peer.close(1000); }},
           {"too large",
            {"a"},
            messageTooLong,
            "",
            [&](auto& peer) { peer.text("a"), peer.text(mebibyte + "m"); }},
           {"too large in parts",
            {},
            messageTooLong,
            "",
            [&](auto& peer) { peer.fragments({mebibyte, "m"}); }},
           {"too large to be true",
            {},
            messageTooLong,
            "",
            [](auto& peer) { peer.bytes("\x82\x7f\x7f\xff\xff\xff\xff\xff\xff\xff"); }},
           {"no UTF-8",
            {"a"},
            protocolError,
            "",
            [](auto& peer) { peer.text("a"), peer.text("\xc3\x28"); }},
           {"reserved bits", {}, protocolError, "", frame({.payload = "x", .reservedBits = 4})},
           {"reserved opcode", {}, protocolError, "", frame({.opcode = 5})},
           {"a ping in parts",
            {},
            protocolError,
            "",
            frame({.opcode = WebSocketFrame::ping, .isFinal = false})},
           {"nothing to continue",
            {},
            protocolError,
            "",
            frame({.opcode = WebSocketFrame::continuation})},
           {"masked",
            {},
            protocolError,
            "",
            [](auto& peer) { peer.bytes(std::string_view("\x81\x80mask", 6)); }},
       }) {
    for (bool const isSecure : {true, false}) {
      SCOPED_TRACE(name + (isSecure ? " behind TLS" : ""));
      WebSocketTestServer const server({[&](WebSocketPeer& peer) {
                                         peer.upgrade();
                                         peer.waitForMessages(1);
                                         script(peer);
                                       }},
                                       wire(isSecure));
      auto const client = Client::make(server.url(), {.largestMessage = mebibyte.size()})->resume();
      EXPECT_EQ(client->protocol(), "<none>");
      client->send("hello");
      auto const [received, end] = readAll(*client);
      EXPECT_EQ(received, messages);
      EXPECT_EQ(end.code, code) << end.text;
      EXPECT_THAT(end.text, HasSubstr(text));
      EXPECT_EQ(outcomeOf(client->send("late")).code, code);
      EXPECT_TRUE(client->isDone());
      EXPECT_TRUE(server.waitForEnd(1));
    }
  }
}

TEST(URLSessionWebSocket, CancellingEndsEverythingAtEachStage) {
  struct Case {
    std::string name;
    WebSocketScript script;
    WebSocketTestServer::Condition stage;
    bool isOpen = false;
    std::string message = "x";
  };
  auto const hang = [](WebSocketPeer& peer) { peer.hang(); };
  auto const accepted = [](auto& all) { return !all.empty(); };
  auto const requested = [](auto& all) { return !all.empty() && !all[0].line.empty(); };
  auto const received = [](auto& all) { return !all.empty() && all[0].messageCount > 0; };
  for (auto const& [name, script, stage, isOpen, message] : std::vector<Case>{
           {"before it began", {}, {}},
           {"in the TLS handshake", hang, accepted},
           {"before the answer", [](auto& peer) { peer.readRequest(), peer.hang(); }, requested},
           {"open", [](auto& peer) { peer.upgrade(); }, received, true},
           {"nobody reads", [](auto& peer) { peer.upgrade(), peer.hang(); }, requested, true,
            std::string(32 << 20, 'x')},
           {"nobody answers the close frame",
            [](auto& peer) { peer.upgrade(), peer.waitForMessages(1), peer.hang(); }, received,
            true},
           {"the server does not stop",
            [](auto& peer) {
              peer.upgrade(), peer.waitForMessages(1);
              while (true) peer.text("and on");
            },
            received, true},
       }) {
    for (bool const byLettingGo : {false, true}) {
      SCOPED_TRACE(name + (byLettingGo ? " by letting go" : ""));
      WebSocketTestServer const server({script}, wire(true));
      auto const client = Client::make(server.url(), {.closeTimeout = 200ms});
      if (stage) client->resume();
      if (isOpen) EXPECT_EQ(client->protocol(), "<none>");
      auto sent = client->send(message);
      auto queued = client->send(message);
      if (stage) {
        ASSERT_TRUE(server.waitUntil(stage));
      }
      auto read = name == "the server does not stop" ? std::future<Result<WebSocketMessage>>()
                                                     : client->receive();
      byLettingGo ? client->letGo() : client->cancel();
      if (read.valid()) EXPECT_EQ(outcomeOf(std::move(read)).code, Code::cancelled);
      bool const wasSent = isOpen && message.size() == 1;
      auto const expected = wasSent ? std::nullopt : std::optional(Code::cancelled);
      EXPECT_EQ(outcomeOf(std::move(sent)).code, expected);
      if (!wasSent) EXPECT_EQ(outcomeOf(std::move(queued)).code, Code::cancelled);
      if (!byLettingGo) {
        client->cancel();
        EXPECT_EQ(outcomeOf(client->send("late")).code, Code::cancelled);
        EXPECT_EQ(outcomeOf(client->receive()).code, Code::cancelled);
      }
      EXPECT_TRUE(client->isDone());
      EXPECT_TRUE(server.waitForEnd(stage ? 1 : 0));
      if (name == "open") EXPECT_EQ(server.connections()[0].closeCode, 1001);
    }
  }
}

TEST(URLSessionWebSocket, CloseFrameFollowsTheMessageUnderWay) {
  WebSocketTestServer server({[](WebSocketPeer& peer) {
    peer.upgrade();
    peer.waitForRelease();
  }});
  auto const client = Client::make(server.url())->resume();
  client->protocol();
  auto sent = client->send(std::string(32 << 20, 'x'));
  auto queued = client->send("too late");
  client->cancel();
  EXPECT_EQ(outcomeOf(std::move(queued)).code, Code::cancelled);
  server.release();
  EXPECT_EQ(outcomeOf(std::move(sent)).code, std::nullopt);
  ASSERT_TRUE(server.waitForEnd(1));
  EXPECT_EQ(server.connections()[0].binaryBytes, 32U << 20U);
  EXPECT_EQ(server.connections()[0].messageCount, 1U);
  EXPECT_EQ(server.connections()[0].closeCode, 1001);
}

TEST(URLSessionWebSocket, ServerThatTakesNothingEndsTheSend) {
  WebSocketTestServer const server({[](WebSocketPeer& peer) { peer.upgrade(), peer.hang(); }});
  auto const client = Client::make(server.url(), {.sendTimeout = 300ms})->resume();
  client->protocol();
  auto const begun = std::chrono::steady_clock::now();
  auto sent = client->send(std::string(32 << 20, 'x'));
  EXPECT_EQ(outcomeOf(std::move(sent)).code, Code::timedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 300ms);
  EXPECT_TRUE(server.waitForEnd(1));
}

TEST(URLSessionWebSocket, SlowServerIsWaitedFor) {
  WebSocketTestServer server({[](WebSocketPeer& peer) {
    peer.upgrade();
    for (int i = 0; i < 5; ++i) peer.waitForRelease(), peer.waitForBytes(4 << 20);
  }});
  auto const client = Client::make(server.url(), {.sendTimeout = 1500ms})->resume();
  client->protocol();
  auto sent = client->send(std::string(32 << 20, 'x'));
  // In all longer than the limit, but never without progress for so long.
  for (int i = 0; i < 5; ++i) std::this_thread::sleep_for(400ms), server.release();
  EXPECT_EQ(outcomeOf(std::move(sent)).code, std::nullopt);
}

TEST(URLSessionWebSocket, CompletionsComeOnAnotherThreadWhichMayCallAgain) {
  WebSocketTestServer const server({[](WebSocketPeer& peer) {
    peer.upgrade();
    for (int i = 0; i < 100; ++i) peer.text(std::to_string(i));
  }});
  auto const task = URLSession::make({}, {})->webSocketTask({.url = server.url()});
  auto const done = std::make_shared<std::promise<std::vector<std::string>>>();
  std::vector<std::string> texts;
  thread_local bool isWithin = false;
  std::function<void()> const readOn = [&] {
    isWithin = true;
    task->receive([&, done](Result<WebSocketMessage> message) {
      EXPECT_FALSE(isWithin);
      texts.push_back(std::move(message).value().bytes);
      texts.size() < 100 ? readOn() : done->set_value(texts);
    });
    isWithin = false;
  };
  readOn();
  task->resume();
  auto const all = done->get_future().get();
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], std::to_string(i));
}

TEST(URLSessionWebSocket, ConnectionsToAServerThatClosesAtOnceAreKeptApart) {
  WebSocketTestServer const server({[](WebSocketPeer& peer) { peer.upgrade(), peer.close(1011); }});
  auto const begun = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(outcomeOf(Client::make(server.url())->resume()->receive()).code, Code::notConnected);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 500ms + 1000ms);

  // One that waits for its turn can be cancelled, and time limits hold for it.
  auto const waiting = Client::make(server.url())->resume();
  auto read = waiting->receive();
  waiting->cancel();
  EXPECT_EQ(outcomeOf(std::move(read)).code, Code::cancelled);
  EXPECT_EQ(outcomeOf(Client::make(server.url(), {}, 50ms)->resume()->receive()).code,
            Code::timedOut);
  EXPECT_EQ(server.connections().size(), 3U);
}

TEST(URLSessionWebSocket, GoesThroughTheProxyOfTheEnvironment) {
  WebSocketTestServer const server({[](WebSocketPeer& peer) {
                                     peer.tunnel();
                                     peer.upgrade();
                                     peer.text("welcome");
                                   }},
                                   {.identity = authority().otherName()});
  EnvironmentVariable const proxy("https_proxy",
                                  "http://me:secret@localhost:" + std::to_string(server.port()));
  auto const client = Client::make("wss://elsewhere.test/v1")->resume();
  EXPECT_EQ(outcomeOf(client->receive()).text, "welcome");
  auto const connection = server.connections().at(0);
  EXPECT_EQ(connection.tunnelLine, "CONNECT elsewhere.test:443");
  EXPECT_THAT(connection.tunnelHeaders, HasSubstr("Proxy-Authorization: Basic bWU6c2VjcmV0\r\n"));
  EXPECT_THAT(connection.tunnelHeaders, Not(HasSubstr(secret)));
  EXPECT_EQ(connection.line, "GET /v1");
  EXPECT_EQ(connection.header("Host"), "elsewhere.test");
  EXPECT_EQ(connection.header("Proxy-Authorization"), "");
}

TEST(URLSessionWebSocket, ProxyThatDoesNotHelpIsNamed) {
  WebSocketTestServer const server(
      {[](WebSocketPeer& peer) { peer.answer(407, "Proxy-Authenticate: Basic\r\n"); },
       [](WebSocketPeer& peer) { peer.readRequest(), peer.finish(); },
       [](WebSocketPeer& peer) { peer.readRequest(), peer.bytes("220 mail ready\r\n\r\n"); }});
  auto const port = std::to_string(server.port());
  int number = 0;
  for (auto const& [value, text] : {
           std::pair("http://me:secret@localhost:" + port, "proxy localhost: it answered 407"),
           std::pair("http://me:secret@localhost:" + port, "proxy localhost: "),
           std::pair("http://me:secret@localhost:" + port, "proxy localhost: it does not speak"),
           std::pair("socks5://localhost:" + port, "socks5"),
           std::pair("localhost:" + portOfNobody(), "proxy localhost: "),
       }) {
    EnvironmentVariable const proxy("all_proxy", value);
    auto const outcome =
        outcomeOf(Client::make(fmt::format("ws://host{}.test", ++number))->resume()->receive());
    EXPECT_EQ(outcome.code, Code::cannotConnect) << value;
    EXPECT_THAT(outcome.text, HasSubstr(text));
    EXPECT_THAT(outcome.text, Not(HasSubstr("secret")));
  }
}

}  // namespace
}  // namespace vek
