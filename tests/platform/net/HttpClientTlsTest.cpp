/*
 * Checks that HttpClient refuses an https server with a self-signed certificate. A helper writes a
 * short-lived certificate and key to a temporary directory, an in-process TLS server loads them
 * and listens on its own thread, and the client's request must end in TlsFailed without status or
 * body. The server is stopped and its thread joined before the files are removed.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "platform/net/HttpClient.h"

namespace gm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes a fresh self-signed certificate for 127.0.0.1 and its key; nothing trusts it.
bool WriteSelfSignedCertificate(const fs::path& certPath, const fs::path& keyPath) {
  // Both objects are freed on each return path by their OpenSSL functions.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) return false;
  // The version field counts from zero, so 2 means X.509 version 3.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // The offsets are in seconds from now: valid since a minute ago, which tolerates small clock
  // differences, and for an hour to come.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  // Using the subject as issuer is what makes the certificate self-signed.
  X509_set_issuer_name(cert.get(), name);
  // Signing comes last because the signature covers all the fields set above.
  if (!X509_sign(cert.get(), key.get(), EVP_sha256())) return false;
  FILE* c = std::fopen(certPath.c_str(), "w");
  FILE* k = std::fopen(keyPath.c_str(), "w");
  // The && chain stops at the first failure, so neither PEM call sees a null file; whichever files
  // did open are closed below.
  bool ok = c && k && PEM_write_X509(c, cert.get()) &&
            PEM_write_PrivateKey(k, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  return ok;
}

// Verification is always on: a server whose certificate no authority signed is refused, and its answer is
// never read.
TEST(HttpClientTls, UntrustedCertificateIsRefused) {
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("gm_tls_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem"));
  httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  // False if the certificate or key could not be loaded, which would otherwise look like a
  // connection problem later.
  ASSERT_TRUE(server.is_valid());
  server.Get("/secret", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secret", "text/plain");
  });
  // Binding before the thread starts makes the port known here; the loop below then waits until
  // the server is accepting.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);

  HttpClient client;
  HttpRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(port) + "/secret";
  std::promise<HttpResponse> done;
  auto transfer = client.Start(request, [&](HttpResponse& r) { done.set_value(std::move(r)); });
  ASSERT_TRUE(transfer->Wait(30s));
  HttpResponse r = done.get_future().get();
  EXPECT_EQ(r.error, HttpError::TlsFailed) << HttpErrorName(r.error) << ": " << r.errorMessage;
  EXPECT_EQ(r.body, "");
  // Zero means that no HTTP answer was read, as the handshake failed first.
  EXPECT_EQ(r.status, 0);

  // stop makes listen_after_bind return, so the join can finish; destroying a thread still
  // joinable would end the process.
  server.stop();
  serving.join();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gm
