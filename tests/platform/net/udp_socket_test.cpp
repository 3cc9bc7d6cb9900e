#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/net/host_resolution.h"

namespace velmora::platform {
namespace {

constexpr Ipv4Endpoint kAnyLoopbackPort{Ipv4Endpoint::kLoopback, 0};

UdpSocket BoundLoopback() {
  auto socket = UdpSocket::Open();
  EXPECT_TRUE(socket.has_value());
  EXPECT_TRUE(socket->Bind(kAnyLoopbackPort));
  EXPECT_TRUE(socket->SetReceiveTimeout(std::chrono::milliseconds(2000)));
  return std::move(*socket);
}

TEST(UdpSocketTest, ConnectedPairExchangesDatagramsAndReportsSender) {
  UdpSocket server = BoundLoopback();
  UdpSocket client = BoundLoopback();
  const Ipv4Endpoint serverAt = server.LocalEndpoint().value();
  const Ipv4Endpoint clientAt = client.LocalEndpoint().value();
  ASSERT_NE(serverAt.port, 0);
  ASSERT_TRUE(client.Connect(serverAt));

  const std::vector<std::uint8_t> request = {1, 2, 3, 4, 5};
  ASSERT_TRUE(client.Send(request));
  std::array<std::uint8_t, 16> buffer{};
  const auto datagram = server.ReceiveFrom(buffer);
  ASSERT_TRUE(datagram.has_value());
  EXPECT_EQ(datagram->size, 5u);
  EXPECT_EQ(datagram->from, clientAt);
  EXPECT_TRUE(std::equal(request.begin(), request.end(), buffer.begin()));

  // A longer datagram is cut to the receiving buffer.
  const std::vector<std::uint8_t> reply(100, 0xAB);
  ASSERT_TRUE(server.SendTo(reply, clientAt));
  std::array<std::uint8_t, 48> small{};
  EXPECT_EQ(client.Receive(small), std::optional<std::size_t>(48));
  EXPECT_EQ(small[47], 0xAB);
}

TEST(UdpSocketTest, ReceiveTimesOutAndTinyTimeoutsDoNotMeanForever) {
  // Zero would be "no time-out" to the system; the socket raises it to 1 ms, so these return.
  for (const auto timeout : {std::chrono::milliseconds(20), std::chrono::milliseconds(0),
                             std::chrono::milliseconds(-5)}) {
    UdpSocket socket = BoundLoopback();
    ASSERT_TRUE(socket.SetReceiveTimeout(timeout));
    std::array<std::uint8_t, 48> buffer{};
    EXPECT_FALSE(socket.Receive(buffer).has_value()) << timeout.count() << " ms";
  }
}

TEST(UdpSocketTest, ConnectedReceiveFailsAtOnceWhenNobodyListens) {
  Ipv4Endpoint nobody;
  {
    UdpSocket probe = BoundLoopback();
    nobody = probe.LocalEndpoint().value();
  }  // released: the port is free again, so loopback answers "port unreachable"
  auto socket = UdpSocket::Open();
  ASSERT_TRUE(socket.has_value());
  ASSERT_TRUE(socket->Connect(nobody));
  // A long time-out: the test would hang here if the refusal were not reported.
  ASSERT_TRUE(socket->SetReceiveTimeout(std::chrono::seconds(30)));
  const std::array<std::uint8_t, 1> ping{0x1B};
  ASSERT_TRUE(socket->Send(ping));
  std::array<std::uint8_t, 48> buffer{};
  EXPECT_FALSE(socket->Receive(buffer).has_value());
}

TEST(UdpSocketTest, ClosedOrMovedFromSocketRefusesEveryCall) {
  auto opened = UdpSocket::Open();
  ASSERT_TRUE(opened.has_value());
  UdpSocket socket = std::move(*opened);
  EXPECT_FALSE(opened->IsOpen());
  EXPECT_TRUE(socket.IsOpen());
  socket.Close();
  std::array<std::uint8_t, 4> buffer{};
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_FALSE(socket.Bind(kAnyLoopbackPort));
  EXPECT_FALSE(socket.Connect({Ipv4Endpoint::kLoopback, 9}));
  EXPECT_FALSE(socket.Send(buffer));
  EXPECT_FALSE(socket.Receive(buffer).has_value());
  EXPECT_FALSE(socket.LocalEndpoint().has_value());
}

TEST(HostResolutionTest, ResolvesAddressTextAndLocalNames) {
  EXPECT_EQ(ResolveHostIpv4("127.0.0.1"), std::vector<std::uint32_t>{Ipv4Endpoint::kLoopback});
  EXPECT_EQ(ResolveHostIpv4("10.1.2.3"), std::vector<std::uint32_t>{0x0A010203});
  const auto localhost = ResolveHostIpv4("localhost");
  ASSERT_FALSE(localhost.empty());
  EXPECT_EQ(localhost.front() >> 24, 127u);
}

TEST(HostResolutionTest, NamesThatCannotResolveGiveAnEmptyList) {
  // A 64-character label is not a valid DNS name, so the resolver rejects it without asking
  // any server; the tests must not reach public DNS.
  const std::string overlongLabel = std::string(64, 'a') + ".invalid";
  for (const std::string& name : {std::string(), overlongLabel}) {
    EXPECT_TRUE(ResolveHostIpv4(name).empty()) << "'" << name << "'";
  }
}

TEST(Ipv4EndpointTest, PrintsDottedQuadAndPort) {
  EXPECT_EQ((Ipv4Endpoint{0xC0A80001, 123}).ToString(), "192.168.0.1:123");
  EXPECT_EQ((Ipv4Endpoint{0, 0}).ToString(), "0.0.0.0:0");
}

}  // namespace
}  // namespace velmora::platform
