#ifndef VELMASKADDRESS_H
#define VELMASKADDRESS_H

#include <QString>

// Camera addresses carry their passwords (rtsp://teacher:S3cretPW@host/...).
// Whatever a log line or a message box shows of them shows the password as
// "***"; the user name and the rest stay, so the line still says which camera.

// strUrl is one whole address, split as FFmpeg splits it: the authority ends
// at the first "/", "?" or "#", the user part at its last "@", the password
// starts after the first ":" of the user part.
QString velMaskUrl(const QString& strUrl);

// Every address inside free text (a log message, a page's command): as
// velMaskUrl, but an address also ends at white space and at the characters
// that delimit values in messages and markup (quotes, ",", "<", ">", braces).
QString velMaskAddresses(const QString& strText);

#endif // VELMASKADDRESS_H
