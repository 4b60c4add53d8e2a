#pragma once
// One entry of the list of known feeds and its FTP destinations, as plain data.
// Their persistence lives with the program settings.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/net/FtpUpload.h"

namespace feed {

// One FTP destination.
struct TFTPInfo {
    std::string Server;
    std::string Username;
    std::string Password;
    std::string Mode = "pasv";  // "port" for active data connections, anything else passive
    std::string Path;
    std::string Filename;
    std::string Protocol = kFtpProtocolFtp;  // "ftp", "ftps" or "sftp"
    std::string Port;                        // empty: the protocol's default

    // Raised by Upload, on the thread that runs it, in this order.
    std::function<void(TFTPInfo&)> OnConnected;
    std::function<void(TFTPInfo&, const std::string& directory)> OnLoggedIn;
    std::function<void(TFTPInfo&)> OnFileSent;
    std::function<void(TFTPInfo&)> OnDisconnected;

    // Copies the destination's fields; the events stay.
    void CopyFrom(const TFTPInfo& other) {
        Server = other.Server;
        Username = other.Username;
        Password = other.Password;
        Mode = other.Mode;
        Path = other.Path;
        Filename = other.Filename;
        Protocol = other.Protocol;
        Port = other.Port;
    }

    // Stores the bytes under Path + Filename on Server: first under the
    // temporary name "." + Filename + ".part" in the same folder, then renamed
    // over Filename, so the old file stays whole until the new one is. Path is
    // trimmed and given a closing "/" first. Never throws; the result says how
    // far the session got. The password appears in no output.
    FtpUploadResult Upload(std::string_view bytes, const FtpUploadOptions& options = {});
};

// One known feed: its file and address, export files, smart-date rules, FTP
// destinations and item defaults.
struct TFeedInfo {
    std::string LocalFile;
    std::string RemoteFile;
    std::string LocalImageFile;
    std::string LastExportHtmlTemplate;
    std::string LastExportHtmlOutput;
    std::string LastExportJavaScriptTemplate;
    std::string LastExportJavaScriptOutput;
    std::string LastExportTextTemplate;
    std::string LastExportTextOutput;
    std::string LastExportCsvTemplate;
    std::string LastExportCsvOutput;
    int FeedSmartDateDate = 0;
    int FeedSmartDateDateX = 1;
    int FeedSmartDateTime = 0;
    int ItemSmartDateDate = 0;
    int ItemSmartDateDateX = 1;
    int ItemSmartDateTime = 0;
    TFTPInfo FeedFtp;
    TFTPInfo ImageFtp;
    bool AutoPubDate = true;
    std::string DefLink;
    std::string DefAuthor;
    std::string DefGuid;
    std::string DefGuidIsPermaLink = "True";
    std::string DefCategory;
    std::string DefCategoryDomain;
    std::string DefSource;
    std::string DefSourceUrl;
    std::string DefEnclosureUrl;
    std::string DefEnclosureLength;
    std::string DefEnclosureType;
    std::string DefComments;

    // Copies every field, the FTP destinations' fields included; the
    // destinations keep their own events.
    void CopyFrom(const TFeedInfo& other) {
        TFTPInfo feedFtp = std::move(FeedFtp);
        TFTPInfo imageFtp = std::move(ImageFtp);
        *this = other;
        feedFtp.CopyFrom(other.FeedFtp);
        imageFtp.CopyFrom(other.ImageFtp);
        FeedFtp = std::move(feedFtp);
        ImageFtp = std::move(imageFtp);
    }
};

}  // namespace feed
