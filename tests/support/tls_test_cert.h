#pragma once
// A self-signed certificate made at run time, for tests of certificate validation.
#include <openssl/ssl.h>

#include <string>

namespace beamhand::test {

struct TestCertificate {
  std::string certPem;
  std::string keyPem;
};

// Self-signed, valid for a day, with the given subject alternative name
// ("IP:127.0.0.1" or "DNS:example.test").
TestCertificate makeSelfSignedCertificate(const std::string& subjectAltName);
// A server context that presents the certificate; the caller frees it.
SSL_CTX* makeServerContext(const TestCertificate& cert);

}  // namespace beamhand::test
